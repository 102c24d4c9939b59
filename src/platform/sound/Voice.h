// Voice: one sound being played: a clip, the position in it, and its short fade in or out.
//
// Owned by a SoundPlayer while it is the player's clip or one of its one-shots, and by the
// Mixer once stopped, for the few milliseconds of its fade-out. Main thread only.
#pragma once

#include <cstdint>

#include "platform/sound/Clip.h"

namespace sound {

// What a player's sound is, for the player's two volumes (Mixer::channelVolume).
enum class Channel { Effects = 0, Music = 1 };

struct Voice {
    ClipRef clip;  // nullptr: not playing
    // Position: clip frames times `rate` (the output rate it was last mixed at), so stepping by
    // the clip's rate per output frame stays exact whatever the two rates are, and the end of a
    // clip falls on an exact output frame.
    int64_t phase = 0;
    int rate = 0;  // 0 until first mixed
    float volumeScale = 1.0f;
    // The fade: gain multiplied in, stepping by slope for ramp more output frames. A voice that
    // starts on a non-zero sample fades in from 0 when first mixed (fadeIn), so it does not click.
    bool fadeIn = false;
    float level = 1.0f;
    float slope = 0.0f;
    int ramp = 0;
};

}  // namespace sound
