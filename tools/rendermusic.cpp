// rendermusic: renders every track of a music folder into a folder, for the browser bundle:
//   octaroll_rendermusic MUSIC_FOLDER OUT_FOLDER [--soundfont FILE]
// The tracks are made as the game makes them (the music worker: FluidSynth, then Ogg Opus, kept
// by the music cache with its checksum), under the key a page computes without the soundfont
// (MusicCache.h), so the page finds them by their note files, and at the bundle's bitrate
// (OpusTrack.h). A track already in OUT_FOLDER under
// its key is read back, not rendered again. scripts/web runs it and packs the folder.
// Exit status: 0 when every track is there, 1 when one could not be made, 2 for bad options.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "content/Sounds.h"
#include "content/music/MusicCache.h"
#include "content/music/MusicWorker.h"
#include "content/music/OpusTrack.h"
#include "content/music/ReadyQueue.h"
#include "content/music/SynthRenderer.h"

int main(int argc, char** argv) {
    std::filesystem::path font;
    if (argc == 5 && std::string(argv[3]) == "--soundfont")
        font = argv[4];
    else if (argc != 3) {
        std::fprintf(stderr,
                     "usage: octaroll_rendermusic MUSIC_FOLDER OUT_FOLDER [--soundfont FILE]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1], out = argv[2];
    if (font.empty()) font = music::SynthRenderer::FindSoundFont();
    std::error_code ec;
    if (font.empty() || !std::filesystem::is_regular_file(font, ec)) {
        std::fprintf(stderr,
                     "rendermusic: no General MIDI soundfont%s (install the package "
                     "timgm6mb-soundfont)\n",
                     font.empty() ? "" : (" at " + font.string()).c_str());
        return 2;
    }
    if (std::string why; !music::SynthRenderer::LibraryAvailable(why)) {
        std::fprintf(stderr, "rendermusic: %s\n", why.c_str());
        return 2;
    }
    std::vector<music::MusicJob> jobs = content::MusicJobs(folder, false, {}, ec);
    if (ec || jobs.empty()) {
        std::fprintf(stderr, "rendermusic: no usable note files in %s%s\n", folder.c_str(),
                     ec ? (" (" + ec.message() + ")").c_str() : "");
        return 2;
    }
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "rendermusic: cannot make %s (%s)\n", out.c_str(),
                     ec.message().c_str());
        return 2;
    }
    const size_t count = jobs.size();
    auto ready = std::make_shared<music::ReadyQueue>();
    music::MusicWorker worker(std::move(jobs), font, music::MusicCache(out), ready,
                              music::OpusTrack::kBundleBitrate);
    size_t made = 0, taken = 0;
    for (bool over = false; taken < count && !over;) {
        over = worker.done();
        for (music::Delivery& d : ready->TakeAll()) {
            ++taken;
            made += d.clip != nullptr;
            std::printf("%s\n", d.message.c_str());
        }
        if (taken < count && !over) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fflush(stdout);
    if (made < count) {
        std::fprintf(stderr, "rendermusic: %zu of %zu tracks could not be made\n", count - made,
                     count);
        return 1;
    }
    return 0;
}
