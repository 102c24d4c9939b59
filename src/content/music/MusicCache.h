// MusicCache: rendered tracks kept in the cache folder, so each is rendered once per machine.
//
// A track is stored as <folder>/<name>-<key>.opus: its Ogg Opus stream (OpusTrack.h; players
// open it, as they ignore what follows) and then a checksum of those bytes, "OCTASUM1" and eight
// bytes. The key hashes what the sound depends on: the track's note file, the soundfont's path,
// size and modification time, and the renderer's version. The tracks a browser bundle carries
// are rendered by the build machine, whose soundfont the page never sees: their key (KeyFor with
// no soundfont) hashes the note file and the renderer's version only. Load trusts nothing: a
// missing, short, foreign or altered file is refused with the reason, and the caller renders again;
// a whole one gives how many of its bytes are the stream, which the game then plays from the file.
// Store writes a temporary file of its own process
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

namespace music {

class MusicCache {
  public:
    explicit MusicCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static uint64_t KeyFor(std::string_view noteText, const std::filesystem::path& soundFont);

    std::filesystem::path PathFor(const std::string& name, uint64_t key) const;
    // The size of the checked Ogg Opus stream at the start of the track's file, or nothing with
    // why set.
    std::optional<uint64_t> Load(const std::string& name, uint64_t key, std::string& why) const;
    // The checks of Load on a file's bytes: the size of the stream they hold; `fileName` names
    // the file in `why`.
    static std::optional<uint64_t> Check(const std::string& file, const std::string& fileName,
                                         std::string& why);
    // Keeps an Ogg Opus stream as the track's file; false with error set.
    bool Store(const std::string& name, uint64_t key, const std::string& opus,
               std::string& error) const;

  private:
    std::filesystem::path folder_;
};

}  // namespace music
