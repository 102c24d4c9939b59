// Sounds: the scene's sound players, the audio manager, the effects and the music.
//
// BuildSounds is called once while the scene is built, after the "Mute" control exists (the
// audio manager finds it when it is created) and before the flow controller is created (which
// finds the music players by name). It creates:
//   "BGM", "BGMCrazyMode"   the menu tracks of each mode, looping
//   "BGMGame"               the in-run player; the flow controller gives it a new clip each time
//   "AudioManager"          the audio manager, with its effect players on the children
//                           "Movement", "Impact", "LevelUp", "ErrorSound", "CharacterPickSound"
//   "Music"                 only when music is rendered (below): the MusicFeed
// and, when the scene holds a "Mute" object, makes it the mute control: an image showing
// kUnmutedSprite and a button whose click toggles the audio manager's mute state.
//
// Music. With SoundOptions::musicFolder set, every note file there becomes a track, by the start
// of its name: "menu", "crazy-menu", "run", "crazy-run" (others are ignored). A worker thread
// makes them (from the cache folder, else rendered through FluidSynth and kept there), the menu
// of the stored mode first, then that mode's in-run tracks, then the other mode's; the MusicFeed
// puts each in place as it is finished, so building the scene never waits for music. Until then
// the menu players hold a silent stand-in and the in-run lists hold the tracks finished so far
// (none at first: a run started then is silent). A note file with a mistake is reported with its
// file and line and left out. Without a soundfont or the FluidSynth library, one line says which
// package to install, and the game plays the generated tones below.
// Without musicFolder (tests, say), the tracks are the generated tones, ready at once:
// InRunTracks, made once per process and shared, so every scene draws from the same clips (the
// flow controller compares clips by identity to avoid repeating one).
//
// FinishSounds is called once at the end of the scene's building, when every button and every
// character exists: each ui::Button gets a ClickSound, and each Character without a death sound
// gets one of its own, on a child of "AudioManager" (so it is heard out even when the character's
// model is switched off just after its death).
//
// The effects are short, begin and end at silence, and stay below the music's level (the music is
// mastered to SynthRenderer::kLevelRms).
//
// Nothing is synthesised for a run nobody hears (SoundOptions::audible false: headless with no
// file taking the mix, or a screenshot job): its effects are silence of the same lengths, and so
// are the menu stand-ins and in-run tones unless the shapes they pulse are drawn (drawn: a
// window). Every sound still ends when it would, so the flow keeps its timing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/music/MusicWorker.h"
#include "platform/Result.h"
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

struct SoundOptions {
    std::filesystem::path musicFolder;  // assets/music; empty: the generated tones
    std::filesystem::path cacheFolder;  // the user's cache folder; empty: render every launch
    std::filesystem::path soundFont;    // empty: the system's General MIDI soundfont
    // The browser's way: nothing is rendered; the cache folder holds the bundle's tracks, made
    // ahead (tools/rendermusic), and a track it lacks plays its generated tone.
    bool bundled = false;
    // Whether anything hears the sounds (a device, a file), and whether the spectrum of the
    // music moves shapes that are drawn; false: silent clips of the same lengths (see above).
    bool audible = true;
    bool drawn = true;
    // The generated tones are made when they are heard or seen.
    bool tones() const { return audible || drawn; }
};

// The effects, by name: "Move", "Impact", "Level Up", "Error", "Pick", "Click", and the death of
// each character, "Death 1" .. "Death 6". Made once per process (the audible ones, or silence of
// their lengths); unknown names give nullptr.
sound::ClipRef Effect(const std::string& name, bool audible = true);
const std::vector<std::string>& EffectNames();

const MusicTracks& InRunTracks(bool audible = true);

// Reads every track file of a music folder, as the host does before anything runs: the number of
// tracks, or the first mistake as "<file>:<line>: <what>" (BuildSounds would leave that track out).
platform::Result<int> CheckMusic(const std::filesystem::path& folder);

// The note files of a music folder as the music worker's jobs: the menu of the mode the game
// opens in (crazyFirst: the crazy mode's) first, then that mode's runs, then the other mode's,
// each keyed with the soundfont (MusicCache::KeyFor; none: the key of the browser bundle's
// tracks). A note file that cannot be read is logged and left out; ec says when the folder
// cannot be read at all.
std::vector<music::MusicJob> MusicJobs(const std::filesystem::path& folder, bool crazyFirst,
                                       const std::filesystem::path& keyFont, std::error_code& ec);

void BuildSounds(platform::Engine& engine, const SoundOptions& options = {});
void FinishSounds(platform::Engine& engine, const SoundOptions& options = {});

}  // namespace content
