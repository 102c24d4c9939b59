// AudioManager: plays the game's sound effects and chooses its music.
//
// Other behaviours ask for a sound by setting one of the class-wide request flags; the audio
// manager's frame step plays each requested sound and clears its flag (setting a flag that is
// already set asks for one sound, not two).
#pragma once

#include "platform/scene/Behaviour.h"

class AudioManager : public scene::Behaviour {
  public:
    static bool moved;          // movement: a fixed step on the keyboard, a near miss
    static bool failed;         // impact: a hit while no character model is active
    static bool levelup;        // level up
    static bool errorPlay;      // error: the crazy-mode switch refused or busy
    static bool characterPick;  // a character picked

    static void ResetClassState();
};
