// AudioManager: plays the game's sound effects and owns the mute control.
//
// Other behaviours ask for a sound by setting one of the class-wide request flags; the audio
// manager's frame step plays each requested sound and clears its flag (setting a flag that is
// already set asks for one sound, not two). The order within a frame is fixed: move, impact,
// level up, error, character pick; several sounds may start in the same frame.
//
// The effect players live on child objects of the audio manager's object ("Movement", "Impact",
// "LevelUp", "ErrorSound", "CharacterPickSound"); the mute image is the scene object "Mute". Both
// are found once, in Awake. A missing one is logged once, naming it, and that sound stays silent.
//
// The mute state is the mixer's listener volume itself: it is not stored, so every launch starts
// at the engine's default volume with the sprite the scene gave the mute image.
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"

namespace sound {
class SoundPlayer;
}
namespace ui {
class Image;
}

class AudioManager : public scene::Behaviour {
  public:
    static bool moved;          // movement: a fixed step on the keyboard, a near miss
    static bool failed;         // impact: a hit while no character model is active
    static bool levelup;        // level up
    static bool errorPlay;      // error: the crazy-mode switch refused or busy
    static bool characterPick;  // a character picked

    ui::Image* muteRenderer = nullptr;                 // "Mute"
    std::string mutedSprite;                           // set in the scene
    std::string unmutedSprite;                         // set in the scene
    sound::SoundPlayer* moveSound = nullptr;           // child "Movement"
    sound::SoundPlayer* impact = nullptr;              // child "Impact"
    sound::SoundPlayer* levelUp = nullptr;             // child "LevelUp"
    sound::SoundPlayer* errorSound = nullptr;          // child "ErrorSound"
    sound::SoundPlayer* characterpickSound = nullptr;  // child "CharacterPickSound"

    void Awake() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

    // The mute control: a volume above 0 becomes 0 (muted sprite), exactly 0 becomes 1 (unmuted
    // sprite); a volume below 0 is left alone.
    void AudioStatus();

    void PlayMoveSound();
    void PlayFailSound();  // stops the move sound first, so the impact is heard on its own
    void PlayLevelUpSound();
    void PlayErrorSound();
    void PlayCharacterPickSound();

    static void ResetClassState();

  private:
    sound::SoundPlayer* FindChildPlayer(const char* name);
    static void Play(sound::SoundPlayer* player);
};
