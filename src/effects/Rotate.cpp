// Rotate: a steady spin, optionally at a random rate.
#include "effects/Rotate.h"

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

void Rotate::Start() {
    m_rotationMultiplier = useRandom ? engine().random.Range(-2.0f, 2.0f) : 1.0f;
}

void Rotate::Update() {
    const float f = m_rotationMultiplier * engine().clock.deltaTime();
    transform().Rotate(turn_.For(glm::vec3(x, y, z) * f), scene::Space::Self);
}
