// InGameViewportCamera: keyboard and mouse flying, per frame.
#include "effects/InGameViewportCamera.h"

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

// Builds one local move per frame from wheel, keys and mouse, and turns the object from an
// orientation kept in qRotation. Start seeds that copy along with the start pose.
void InGameViewportCamera::Start() {
    qRotation = transform().rotation();
    startPosition = transform().position();
    startRotation = transform().rotation();
}

void InGameViewportCamera::Update() {
    const input::Input& in = engine().input;
    scene::Transform& t = transform();
    glm::vec3 m(0.0f);

    const float wheel = in.GetAxis("Mouse ScrollWheel");
    if (wheel != 0.0f) m.z += wheel * scaleSpeed;

    if (in.GetKey(upKey))
        m.z += moveSpeed;
    else if (in.GetKey(downKey))
        m.z -= moveSpeed;

    if (in.GetKey(leftKey)) {
        m.x -= moveSpeed;
    } else if (in.GetKey(rightKey)) {
        m.x += moveSpeed;
    } else if (in.GetKey(reset)) {
        t.SetPosition(startPosition);
        t.SetRotation(startRotation);
        // Without this the next turn would start from the old orientation and undo the reset.
        qRotation = startRotation;
    }

    if (in.GetMouseButton(0))
        m = glm::vec3(-in.GetAxis("Mouse X") * moveSpeed, -in.GetAxis("Mouse Y") * moveSpeed, 0.0f);

    // Runs after the reset, so a wheel or W move in the same frame starts from the restored pose.
    t.Translate(m, scene::Space::Self);

    if (in.GetMouseButton(1)) {
        // Turning edits the kept orientation, not the transform's, so rotation set elsewhere is
        // overwritten.
        glm::vec3 angles = scene::EulerAngles(qRotation);
        angles.x -= in.GetAxis("Mouse Y") * roationSpeed;
        angles.y += in.GetAxis("Mouse X") * roationSpeed;
        qRotation = scene::Euler(angles);
        t.SetRotation(qRotation);
    }
}
