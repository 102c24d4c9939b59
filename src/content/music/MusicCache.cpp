// MusicCache: the WAV files of rendered tracks, their keys and their checks.
#include "content/music/MusicCache.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "content/music/SynthRenderer.h"
#include "platform/file/TextFile.h"

namespace music {

namespace {

// Bumped whenever the sound made from the same note text changes (Perform, SynthRenderer).
constexpr uint64_t kRendererVersion = 1;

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

void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}
uint16_t Get16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                                 (static_cast<unsigned char>(s[at + 1]) << 8));
}

constexpr int kCacheChannels = 2;
// Twenty minutes of 48 kHz stereo 16-bit: no track is that long.
constexpr size_t kMaxFileBytes = 20u * 60 * 48000 * 2 * 2;

// After a track's name: "<16 hex digits>.wav.part" (an older program's) or
// "<16 hex digits>.wav.<pid>.part" of a process that is gone.
bool IsLeftover(std::string_view rest) {
    constexpr size_t keyAndWav = 16 + 4;
    if (rest.size() <= keyAndWav || rest.substr(16, 4) != ".wav" || !rest.ends_with(".part"))
        return false;
    const std::string_view middle = rest.substr(keyAndWav, rest.size() - keyAndWav - 5);
    if (middle.empty()) return true;
    if (middle.size() < 2 || middle[0] != '.') return false;
    pid_t pid = 0;
    const char* end = middle.data() + middle.size();
    const auto [ptr, result] = std::from_chars(middle.data() + 1, end, pid);
    if (result != std::errc() || ptr != end || pid <= 0) return false;
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

uint64_t MusicCache::KeyFor(std::string_view noteText, const std::filesystem::path& soundFont) {
    uint64_t hash = Fnv(noteText.data(), noteText.size());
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
    return folder_ / (Slug(name) + "-" + hex + ".wav");
}

bool MusicCache::WriteWav(const std::filesystem::path& path, const std::vector<float>& samples,
                          int sampleRate, int channels, std::string& error) {
    std::string pcm;
    pcm.reserve(samples.size() * 2);
    for (float s : samples) {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        Put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(clamped * 32767.0f))));
    }
    const uint64_t checksum = Fnv(pcm.data(), pcm.size());
    std::string head = "RIFF";
    Put32(head, static_cast<uint32_t>(4 + (8 + 16) + (8 + 8) + (8 + pcm.size())));
    head += "WAVEfmt ";
    Put32(head, 16);
    Put16(head, 1);  // integer PCM
    Put16(head, static_cast<uint16_t>(channels));
    Put32(head, static_cast<uint32_t>(sampleRate));
    Put32(head, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(head, static_cast<uint16_t>(channels * 2));
    Put16(head, 16);
    head += "octa";
    Put32(head, 8);
    Put32(head, static_cast<uint32_t>(checksum & 0xffffffffu));
    Put32(head, static_cast<uint32_t>(checksum >> 32));
    head += "data";
    Put32(head, static_cast<uint32_t>(pcm.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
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

std::optional<std::vector<float>> MusicCache::Load(const std::string& name, uint64_t key,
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
    return Decode(*read, path.string(), why);
}

std::optional<std::vector<float>> MusicCache::Decode(const std::string& file,
                                                     const std::string& fileName,
                                                     std::string& why) {
    auto refuse = [&](const std::string& what) {
        why = fileName + ": " + what + "; rendering again";
        return std::nullopt;
    };
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return refuse("not a WAV file");
    if (Get32(file, 4) != file.size() - 8) return refuse("cut short or padded");
    bool format = false, summed = false;
    uint64_t checksum = 0;
    size_t dataAt = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const size_t size = Get32(file, at + 4);
        if (at + 8 + size > file.size()) return refuse("a chunk runs past the end");
        if (id == "fmt ") {
            format = size == 16 && Get16(file, at + 8) == 1 &&
                     Get16(file, at + 10) == kCacheChannels &&
                     Get32(file, at + 12) == static_cast<uint32_t>(SynthRenderer::kRate) &&
                     Get16(file, at + 22) == 16;
        } else if (id == "octa" && size == 8) {
            checksum = Get32(file, at + 8) | (static_cast<uint64_t>(Get32(file, at + 12)) << 32);
            summed = true;
        } else if (id == "data") {
            dataAt = at + 8;
            dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    if (!format) return refuse("not 48 kHz stereo 16-bit");
    if (!summed || dataSize == 0 || dataSize % (2 * kCacheChannels) != 0)
        return refuse("no checksum or no whole samples");
    if (Fnv(file.data() + dataAt, dataSize) != checksum) return refuse("its samples were altered");
    std::vector<float> samples(dataSize / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + dataAt);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) / 32767.0f;
    return samples;
}

bool MusicCache::Store(const std::string& name, uint64_t key, const std::vector<float>& stereo,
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
    if (!WriteWav(temporary, stereo, SynthRenderer::kRate, kCacheChannels, error)) return false;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path.string() + ": cannot be put in place (" + ec.message() + ")";
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // Older versions of this track (other keys under the same name), and what an interrupted
    // store of it left behind; a store still under way in another process is left alone.
    const std::string prefix = Slug(name) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        if (entry.path() == path || file.rfind(prefix, 0) != 0) continue;
        const bool version = file.size() == prefix.size() + 20 && file.ends_with(".wav");
        if (version || IsLeftover(std::string_view(file).substr(prefix.size())))
            std::filesystem::remove(entry.path(), ec);
    }
    return true;
}

}  // namespace music
