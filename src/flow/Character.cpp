// Character: the tilts while steering.
#include "flow/Character.h"

#include "platform/Engine.h"

void Character::Tilt(float x, float y, float z) {
    engine().tweens.Play(tween::LocalRotateEuler(transform(), {x, y, z}, 0.3f));
}

void Character::AnimateLeftSlope() {
    const float a = AdditionalRotationSpeed;
    Tilt(11.0f, -3.0f * a - 17.0f, 11.0f);
}

void Character::AnimateRightSlope() {
    const float a = AdditionalRotationSpeed;
    Tilt(11.0f, 3.0f * a + 17.0f, -11.0f);
}

void Character::AnimateFixRotation() {
    Tilt(0.0f, 0.0f, 0.0f);
}
