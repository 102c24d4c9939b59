// MusicCache: rendered tracks kept in the cache folder, so each is rendered once per machine.
//
// A track is stored as <folder>/<name>-<key>.wav, 48 kHz stereo 16-bit PCM (any player opens it),
// with a checksum of its samples in a chunk of its own. The key hashes what the sound depends on:
// the track's note file, the soundfont's path, size and modification time, and the renderer's
// version. Load trusts nothing: a missing, short, malformed or altered file is refused with the
// reason, and the caller renders again. Store writes a temporary file of its own process
// (<file>.<pid>.part) and renames it into place (a crash leaves no half file under the real name;
// two programs storing the same track at once never write into one file), then removes the
// track's older versions and the temporary files of processes that are gone.
// The folder is the user's cache folder (app::CacheFolder), shared by every data folder and by
// programs running at the same time.
//
// The cache touches only files; it may be used from any one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace music {

class MusicCache {
  public:
    explicit MusicCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static uint64_t KeyFor(std::string_view noteText, const std::filesystem::path& soundFont);

    std::filesystem::path PathFor(const std::string& name, uint64_t key) const;
    // Interleaved stereo float samples, or nothing with why set.
    std::optional<std::vector<float>> Load(const std::string& name, uint64_t key,
                                           std::string& why) const;
    // The checks and the samples of Load, on a file's bytes; `fileName` names it in `why`.
    static std::optional<std::vector<float>> Decode(const std::string& file,
                                                    const std::string& fileName, std::string& why);
    bool Store(const std::string& name, uint64_t key, const std::vector<float>& stereo,
               std::string& error) const;

    // A 16-bit PCM WAV of interleaved samples, with the checksum chunk; false with error set.
    static bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples,
                         int sampleRate, int channels, std::string& error);

  private:
    std::filesystem::path folder_;
};

}  // namespace music
