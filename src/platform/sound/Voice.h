// Voice: one sound being played: a clip, the position in it, and its short fade in or out.
//
// Owned by a SoundPlayer while it is the player's clip or one of its one-shots, and by the
// Mixer once stopped, for the few milliseconds of its fade-out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/Clip.h"

namespace sound {

// What a player's sound is, for the player's two volumes (Mixer::channelVolume).
enum class Channel { Effects = 0, Music = 1 };

class Stream;

// A voice's way through a streamed clip: its stream, and the frames it took from it last (the
// mixer reads a streamed clip a window at a time). Copies of a voice share it: the one behind
// the other gets a new stream when it reads on.
struct StreamCursor {
    std::shared_ptr<Stream> stream;
    std::vector<float> window;  // clip frames [start, start + count)
    int64_t start = 0;
    int count = 0;
    bool reported = false;  // its source's failure has been logged
};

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
    // A streamed clip's frames past its head (made when first mixed).
    std::shared_ptr<StreamCursor> cursor;
};

}  // namespace sound
