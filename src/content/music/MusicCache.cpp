// MusicCache: the Ogg Opus files of rendered tracks, their keys and their checksums.
#include "content/music/MusicCache.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/file/TextFile.h"

namespace music {

namespace {

// Bumped whenever the sound made from the same note text changes (Perform, SynthRenderer), or
// the way it is kept (2: Ogg Opus in place of 16-bit WAV).
constexpr uint64_t kRendererVersion = 2;

uint64_t Fnv(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Slug(const std::string& name) {
    std::string slug;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug.empty() ? "track" : slug;
}

constexpr char kSumMark[] = "OCTASUM1";
constexpr size_t kTrailer = 8 + 8;  // the mark and the checksum

// Twenty minutes at the stream's bit rate, with room to spare: no track is that long.
constexpr size_t kMaxFileBytes = 64u << 20;

// After a track's name: "<16 hex digits><ext>.part" (an older program's) or
// "<16 hex digits><ext>.<pid>.part" of a process that is gone, ext being ".opus" (or an older
// program's ".wav").
bool IsLeftover(std::string_view rest) {
    size_t keyAndExt = 0;
    for (std::string_view ext : {std::string_view(".opus"), std::string_view(".wav")})
        if (rest.size() > 16 + ext.size() && rest.substr(16, ext.size()) == ext)
            keyAndExt = 16 + ext.size();
    if (keyAndExt == 0 || !rest.ends_with(".part")) return false;
    const std::string_view middle = rest.substr(keyAndExt, rest.size() - keyAndExt - 5);
    if (middle.empty()) return true;
    if (middle.size() < 2 || middle[0] != '.') return false;
    pid_t pid = 0;
    const char* end = middle.data() + middle.size();
    const auto [ptr, result] = std::from_chars(middle.data() + 1, end, pid);
    if (result != std::errc() || ptr != end || pid <= 0) return false;
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The stream and its checksum after it.
bool WriteTrack(const std::filesystem::path& path, const std::string& opus, std::string& error) {
    const uint64_t checksum = Fnv(opus.data(), opus.size());
    std::string trailer(kSumMark, 8);
    for (int i = 0; i < 8; ++i)
        trailer += static_cast<char>((checksum >> (8 * i)) & 0xff);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(opus.data(), static_cast<std::streamsize>(opus.size()));
    out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
    out.close();
    if (!out) {
        const int why = errno;
        error = path.string() + ": cannot be written" +
                (why ? " (" + std::string(std::strerror(why)) + ")" : std::string());
        // Half a file helps no one, and on a full disk it holds the space that is missing.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

}  // namespace

uint64_t MusicCache::KeyFor(std::string_view noteText, const std::filesystem::path& soundFont) {
    uint64_t hash = Fnv(noteText.data(), noteText.size());
    // The bundle's tracks are made ahead on another machine: their key is the notes' alone.
    if (soundFont.empty()) return Fnv(&kRendererVersion, sizeof kRendererVersion, hash);
    const std::string font = soundFont.string();
    hash = Fnv(font.data(), font.size(), hash);
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(soundFont, ec);
    const auto when = std::filesystem::last_write_time(soundFont, ec).time_since_epoch().count();
    const int64_t stamp = static_cast<int64_t>(when);
    hash = Fnv(&size, sizeof size, hash);
    hash = Fnv(&stamp, sizeof stamp, hash);
    return Fnv(&kRendererVersion, sizeof kRendererVersion, hash);
}

std::filesystem::path MusicCache::PathFor(const std::string& name, uint64_t key) const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return folder_ / (Slug(name) + "-" + hex + ".opus");
}

std::optional<uint64_t> MusicCache::Load(const std::string& name, uint64_t key,
                                         std::string& why) const {
    const std::filesystem::path path = PathFor(name, key);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        why = path.string() + ": not rendered yet";
        return std::nullopt;
    }
    // Only a regular file of a sane size: a pipe or a device in its place must not hang or fill
    // the memory.
    auto read = platform::ReadTextFile(path, "cached track", kMaxFileBytes);
    if (!read) {
        why = read.error() + "; rendering again";
        return std::nullopt;
    }
    return Check(*read, path.string(), why);
}

std::optional<uint64_t> MusicCache::Check(const std::string& file, const std::string& fileName,
                                          std::string& why) {
    auto refuse = [&](const std::string& what) {
        why = fileName + ": " + what + "; rendering again";
        return std::nullopt;
    };
    if (file.size() < 4 + kTrailer || file.compare(0, 4, "OggS") != 0)
        return refuse("not an Ogg stream");
    const size_t body = file.size() - kTrailer;
    if (file.compare(body, 8, kSumMark, 8) != 0) return refuse("cut short or padded (no checksum)");
    uint64_t kept = 0;
    for (int i = 7; i >= 0; --i)
        kept = (kept << 8) | static_cast<unsigned char>(file[body + 8 + static_cast<size_t>(i)]);
    if (Fnv(file.data(), body) != kept) return refuse("its contents were altered");
    return body;
}

bool MusicCache::Store(const std::string& name, uint64_t key, const std::string& opus,
                       std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        error = folder_.string() + ": cannot be made (" + ec.message() + ")";
        return false;
    }
    const std::filesystem::path path = PathFor(name, key);
    // Named after this process: the folder is shared, and another may be storing the same track.
    std::string ownPart = ".";
    ownPart.append(std::to_string(getpid())).append(".part");  // append: gcc 12 warns on "." + s
    std::filesystem::path temporary = path;
    temporary += ownPart;
    if (!WriteTrack(temporary, opus, error)) return false;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path.string() + ": cannot be put in place (" + ec.message() + ")";
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // Older versions of this track (other keys under the same name, and an older program's WAV
    // files), and what an interrupted store of it left behind; a store still under way in
    // another process is left alone.
    const std::string prefix = Slug(name) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        if (entry.path() == path || file.rfind(prefix, 0) != 0) continue;
        const bool version = (file.size() == prefix.size() + 21 && file.ends_with(".opus")) ||
                             (file.size() == prefix.size() + 20 && file.ends_with(".wav"));
        if (version || IsLeftover(std::string_view(file).substr(prefix.size())))
            std::filesystem::remove(entry.path(), ec);
    }
    return true;
}

}  // namespace music
