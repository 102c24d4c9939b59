// CameraController: the main camera's drift between random points, aimed at this object.
#include "effects/CameraController.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

// A routine and the frame step share nextPosition: the routine replaces it at intervals, and
// Update eases the camera toward it. Start seeds it with this object's position, so the camera
// approaches the object until the first wait ends.
void CameraController::Start() {
    cam = render::Camera::Main(engine().scene);
    nextPosition = transform().position();
    StartRoutine(GeneratePositions());
}

routine::Routine CameraController::GeneratePositions() {
    while (isActiveAndEnabled()) {
        co_await routine::Seconds{updateRate};
        clocks::Random& random = engine().random;
        const glm::vec3 direction = random.InsideUnitSphere();
        nextPosition = direction * random.Range(minDistance, maxDistance);
        if (keepAboveFloor && nextPosition.y < 0.0f) nextPosition.y = 0.0f;
    }
}

void CameraController::Update() {
    if (!cam) return;
    scene::Transform& view = cam->transform();
    // At the default speed a 1/60 s frame covers about 0.056 of the remaining way; the clamp stops
    // a long frame from overshooting.
    const float f = std::clamp(cameraSpeed * engine().clock.deltaTime(), 0.0f, 1.0f);
    const glm::vec3 at = view.position();
    view.SetPosition(at + (nextPosition - at) * f);
    view.LookAt(transform().position());
}

void CameraController::ReferencesOf(scene::References& refs) {
    refs(cam);
}
