// SynthRenderer: plays a score through FluidSynth with a General MIDI soundfont, offline.
//
// No audio driver is opened: the synthesizer is stepped by hand from one note event to the next
// and its output written straight into the track's buffer, 48 kHz stereo float, interleaved. The
// library is opened at run time (libfluidsynth.so.3, from the Debian package libfluidsynth3), so
// a machine without it still runs the game, with the generated tones instead of music.
//
// Render may be called from any thread; each call makes and deletes its own synthesizer. The
// result is the score's bars plus a tail for the last notes and the reverb to die away; a looping
// score's tail is added onto its start instead, so the loop is seamless and exactly its bars
// long. The level is then set (SetLevel): near kLevelRms, and never a peak above kPeakLimit.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "content/music/Score.h"
#include "platform/Result.h"

namespace music {

class SynthRenderer {
  public:
    static constexpr int kRate = 48000;
    static constexpr double kTailSeconds = 2.5;
    static constexpr float kLevelRms = 0.15f;
    static constexpr float kPeakLimit = 0.89f;
    static constexpr float kMaxLimiting = 2.0f;

    // The General MIDI soundfont of the timgm6mb-soundfont package, else the system's
    // default-GM.sf2; empty when neither is there.
    static std::filesystem::path FindSoundFont();
    // Whether the library could be opened; when not, why ("libfluidsynth.so.3: ...").
    static bool LibraryAvailable(std::string& why);

    // Fails with one line (no library, an unreadable soundfont, cancelled). A set cancel flag
    // stops the render within a few milliseconds.
    static platform::Result<std::vector<float>> Render(const Score& score,
                                                       const std::filesystem::path& soundFont,
                                                       const std::atomic<bool>* cancel = nullptr);

    // The level setting on its own, on interleaved samples: raised or lowered towards kLevelRms
    // (but by no more than kMaxLimiting times what would bring the highest peak to kPeakLimit),
    // then limited.
    static void SetLevel(std::vector<float>& samples, int channels);
    // A look-ahead limiter: no sample ends above kPeakLimit; the gain glides down over a
    // millisecond before a peak and back up over tens of milliseconds, so it adds no clicks.
    static void Limit(std::vector<float>& samples, int channels);
};

}  // namespace music
