// EventManager: the game flow controller: screens, fades, timed texts and the run's shared flags.
//
// One lives in the scene. Its creation step (Awake) finds its screens and texts by name. The
// tunnel builder starts LevelUpText right after a level-up (it also raises the player's speed by
// the speed rule) and NewCharacterEnabledNotification when a level unlocks a character. Every
// routine here runs on game time: waits and fades stand still while the time scale is 0.
#pragma once

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace ui {
class Group;
class Graphic;
class Text;
class Image;
}  // namespace ui
namespace render {
class ParticleEffect;
}
class PlayerController;
class ScoreManager;

class EventManager : public scene::Behaviour {
  public:
    PlayerController* playerController = nullptr;  // written by the player controller
    ScoreManager* scoreManager = nullptr;          // written by the player controller
    render::ParticleEffect* levelUpParticleEffect = nullptr;
    float fadeSpeed = 0.6f;
    ui::Group* crazyModeAvailableNotification = nullptr;  // "CrazyModeEnableNotification"
    ui::Group* newCharacterAlertNotification = nullptr;   // "NewCharacterEnableNotification"

    static ui::Text* levelUpInfoText;  // "LevelUpInfoText"
    static ui::Text* levelText;        // "LevelText"
    static ui::Text* speedText;        // "SpeedText"
    static bool TunnelFlexStop;
    static bool flashIsActive;
    static bool lastPlayBestScore;

    void Awake() override;
    void OnDestroy() override;

    // The speed rule: forward speed for a level index (level / 3 + 15 below 33, else 25) and
    // the turning rate (speed / 3 + bonus + 10), all in whole numbers.
    static int ForwardSpeed(int level);
    static int TurningRate(int forwardSpeed, int bonus);
    // A rotation bonus rounded to the nearest whole number, halves to the even neighbour.
    static int RoundHalfEven(float value);

    // The fades: a missing group or graphic is logged as an error and the routine just ends.
    routine::Routine FadeIn(ui::Group* group, float delay);
    routine::Routine FadeOut(ui::Group* group, float delay);
    routine::Routine FadeTextToFullAlpha(float t, ui::Graphic* i);
    routine::Routine FadeTextToZeroAlpha(float t, ui::Graphic* i);
    routine::Routine FadeImageToFullAlpha(float t, ui::Graphic* i);
    routine::Routine LevelUpText();
    routine::Routine NewCharacterEnabledNotification();

    static void ResetClassState();

  private:
    // True, after one error naming the routine and this object, when target is missing.
    bool Missing(const void* target, const char* routine, const char* what) const;
};
