// Renderer: the camera hooks around each camera's drawing, then the UI.
#include "platform/render/Renderer.h"

#include "platform/render/Camera.h"
#include "platform/render/CameraList.h"
#include "platform/scene/Scene.h"

namespace render {

void RenderFrame(scene::Scene& scene, const CameraList& list, Renderer* renderer) {
    // A snapshot: hooks may add cameras or switch them off while we go.
    for (Camera* camera : list.Snapshot()) {
        if (!camera->isActiveAndEnabled()) continue;
        scene::SceneObject& object = camera->object();
        object.ForEachLiveBehaviour([](scene::Behaviour& b) { b.OnPreCull(); });
        camera->RecordCullingProjection();
        object.ForEachLiveBehaviour([](scene::Behaviour& b) { b.OnPreRender(); });
        if (renderer) renderer->DrawCamera(scene, *camera);
    }
    if (renderer) renderer->DrawUI(scene);
}

}  // namespace render
