// MainMenuCharacterAnim: the main menu's character, looping a walk, hurt and attack show.
//
// Sits on the main-menu character's object next to its StateMachine. While enabled, Animate runs
// its 8 s pass over and over: "walk" false 1 s; "walk" true, "walk_speed" 1.2 for 2 s;
// "walk_speed" 1.9 for 2 s; "walk" false, trigger "damage" 1 s; "walk" false, trigger "attack01"
// 2 s. Exactly one copy of the loop runs: OnEnable switches the machine, Bomb and Smoke on and
// starts it, and Start starts it only if the enable did not already (a second copy would play
// the show twice over). OnDisable stops the loop, switches the machine off, Bomb and Smoke off
// and Bip001 and Object001 on, so the model is whole the next time it is shown, and the props
// come back with it (they would otherwise stay off after the first trip to another screen).
#pragma once

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace anim {
class StateMachine;
}

class MainMenuCharacterAnim : public scene::Behaviour {
  public:
    scene::SceneObject* Bomb = nullptr;
    scene::SceneObject* Smoke = nullptr;
    scene::SceneObject* Bip001 = nullptr;
    scene::SceneObject* Object001 = nullptr;

    routine::Routine Animate();
    // How many copies of the loop run now (0 or 1).
    int loopsRunning() const { return loopsRunning_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    void StartLoop();
    anim::StateMachine* Machine() const;
    routine::Handle loop_;
    int loopsRunning_ = 0;
};
