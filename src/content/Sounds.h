// Sounds: the scene's sound players, the audio manager and the placeholder clips they play.
//
// BuildSounds is called once while the scene is built, after the "Mute" control exists (the
// audio manager finds it when it is created) and before the flow controller is created (which
// finds the music players by name). It creates:
//   "BGM", "BGMCrazyMode"   the menu tracks of each mode, looping
//   "BGMGame"               the in-run player; the flow controller gives it a new clip each time
//   "AudioManager"          the audio manager, with its effect players on the children
//                           "Movement", "Impact", "LevelUp", "ErrorSound", "CharacterPickSound"
// and, when the scene holds a "Mute" object, makes it the mute control: an image showing
// kUnmutedSprite and a button whose click toggles the audio manager's mute state.
//
// The clips are generated tones: short chirps for the effects, a few seconds of steady tone per
// track. InRunTracks are made once per process and shared, so every scene draws from the same
// clips (the flow controller compares clips by identity to avoid repeating one).
#pragma once

#include <vector>

#include "platform/sound/Clip.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr const char* kMutedSprite = "sound_off";
inline constexpr const char* kUnmutedSprite = "sound_on";

struct MusicTracks {
    std::vector<sound::ClipRef> normal;  // the flow controller's gameInClips
    std::vector<sound::ClipRef> crazy;   // its gameInClipsCrazyMode
};

const MusicTracks& InRunTracks();

void BuildSounds(platform::Engine& engine);

}  // namespace content
