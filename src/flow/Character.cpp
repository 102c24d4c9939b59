// Character: the animation rules by id, and the tilts while steering.
#include "flow/Character.h"

#include "platform/Engine.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/StateMachine.h"
#include "platform/log/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/sound/SoundPlayer.h"

// Maps three moments, menu pose, run and death, to whatever animation the model's CharacterId
// calls for, and tilts the model while it is steered. The id branches reach their component
// through Machine or Player, which look it up on every call and return null after a warning, so a
// model lacking it just skips the animation. The tilts are separate from the ids and all end in
// Tilt.
void Character::Start() {
    StartAnim();
}

anim::StateMachine* Character::Machine() {
    anim::StateMachine* m = object().GetBehaviour<anim::StateMachine>();
    if (!m)
        logging::Warning("Character " + std::to_string(CharacterId) + " on '" + object().name +
                         "': its animation needs a StateMachine on the same object");
    return m;
}

anim::ClipPlayer* Character::Player() {
    anim::ClipPlayer* p = object().GetBehaviour<anim::ClipPlayer>();
    if (!p)
        logging::Warning("Character " + std::to_string(CharacterId) + " on '" + object().name +
                         "': its animation needs a ClipPlayer on the same object");
    return p;
}

void Character::Fade(const char* clip) {
    if (anim::ClipPlayer* p = Player()) p->CrossFade(clip);
}

void Character::StartAnim() {
    if (CharacterId == 6) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("walk", true);
            m->SetFloat("walk_speed", 1.2f);
        }
    } else if (CharacterId == 1) {
        Fade("Anim_Idle");
    } else if (CharacterId == 2) {
        object().SetActive(true);
    } else if (CharacterId == 4) {
        if (anim::ClipPlayer* p = Player()) {
            p->CrossFade("Run");
            p->SetSpeed("Run", 1.2f);
        }
    } else if (CharacterId == 3) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("Move", false);
            // A bool keeps its value until it is set again, so Death is cleared here and in
            // MoveAnim; otherwise the true left by DieAnim would still hold.
            m->SetBool("Death", false);
        }
    } else if (CharacterId == 5) {
        if (anim::StateMachine* m = Machine()) m->SetTrigger("Idle");
    }
}

void Character::MoveAnim() {
    if (CharacterId == 6) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("walk", true);
            m->SetFloat("walk_speed", 2.0f);
        }
    } else if (CharacterId == 1) {
        Fade("Anim_Run");
    } else if (CharacterId == 2) {
        object().SetActive(true);
    } else if (CharacterId == 4) {
        if (anim::ClipPlayer* p = Player()) {
            // StartAnim fades to this same clip, so only the speed, 1.2 there and 2.0 here, tells
            // the menu from the run.
            p->CrossFade("Run");
            p->SetSpeed("Run", 2.0f);
        }
    } else if (CharacterId == 3) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("Move", true);
            m->SetBool("Death", false);
        }
    } else if (CharacterId == 5) {
        if (anim::StateMachine* m = Machine()) m->SetTrigger("Idle");
    }
}

void Character::DieAnim() {
    if (deathSound) deathSound->Play();
    if (CharacterId == 6) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("walk", false);
            m->SetTrigger("attack01");
        }
    } else if (CharacterId == 1) {
        Fade("Anim_Death");
    } else if (CharacterId == 2) {
        if (DieParticle) DieParticle->Play();
        // The call does not wait: the object stays on for another 0.3 s, and is then switched off
        // even when there is no DieParticle. StartAnim or MoveAnim switches it on again.
        StartRoutine(SetActiveInSeconds(0.3f));
    } else if (CharacterId == 4) {
        Fade("Death");
    } else if (CharacterId == 3) {
        if (anim::StateMachine* m = Machine()) {
            m->SetBool("Move", false);
            m->SetBool("Death", true);
        }
    } else if (CharacterId == 5) {
        if (anim::StateMachine* m = Machine()) m->SetTrigger("Death");
    }
}

routine::Routine Character::SetActiveInSeconds(float time) {
    co_await routine::Seconds{time};
    object().SetActive(false);
}

// The angles are a target in degrees, not a step added to the present rotation, so repeated calls
// while a key is held do not pile up.
void Character::Tilt(float x, float y, float z) {
    engine().tweens.Play(tween::LocalRotateEuler(transform(), {x, y, z}, 0.3f));
}

void Character::AnimateLeftSlope() {
    // A larger value turns the model further about y only: 0 gives -17 degrees, 2 gives -3 * 2 -
    // 17 = -23. The x and z tilts stay at 11.
    const float a = AdditionalRotationSpeed;
    Tilt(11.0f, -3.0f * a - 17.0f, 11.0f);
}

void Character::AnimateRightSlope() {
    const float a = AdditionalRotationSpeed;
    // Mirrors the left slope by negating y and z; x keeps its sign, so the model pitches the same
    // way on both sides.
    Tilt(11.0f, 3.0f * a + 17.0f, -11.0f);
}

void Character::AnimateFixRotation() {
    Tilt(0.0f, 0.0f, 0.0f);
}
