// Character: the tilts while steering.
#include "flow/Character.h"

#include "platform/Engine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/sound/SoundPlayer.h"

void Character::StartAnim() {
    if (CharacterId == 2) object().SetActive(true);
}

void Character::MoveAnim() {
    if (CharacterId == 2) object().SetActive(true);
}

void Character::DieAnim() {
    if (deathSound) deathSound->Play();
    if (CharacterId == 2) {
        if (DieParticle) DieParticle->Play();
        StartRoutine(SetActiveInSeconds(0.3f));
    }
}

routine::Routine Character::SetActiveInSeconds(float time) {
    co_await routine::Seconds{time};
    object().SetActive(false);
}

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
