// MusicWorker: makes the game's tracks on a thread of its own, one after another.
//
// Each job is a parsed score with its slot and cache key. For each, in the order given, the worker
// loads the track from the cache, or renders it (SynthRenderer) and stores it there, then pushes
// the finished clip to the ready queue; a track that cannot be made is pushed without a clip,
// with the reason. The game thread never waits for it: it takes what is ready (ReadyQueue).
//
// The destructor cancels what is left (a render in progress stops within milliseconds) and joins
// the thread, so a worker may be dropped at any time, even mid-render.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "content/music/MusicCache.h"
#include "content/music/ReadyQueue.h"
#include "content/music/Score.h"

namespace music {

struct MusicJob {
    Slot slot = Slot::Run;
    Score score;
    uint64_t key = 0;  // MusicCache::KeyFor the score's text and the soundfont
};

class MusicWorker {
  public:
    MusicWorker(std::vector<MusicJob> jobs, std::filesystem::path soundFont,
                std::optional<MusicCache> cache, std::shared_ptr<ReadyQueue> ready);
    ~MusicWorker();
    MusicWorker(const MusicWorker&) = delete;
    MusicWorker& operator=(const MusicWorker&) = delete;

    // Every job has been pushed (or cancelled).
    bool done() const { return done_.load(); }

  private:
    void Run();

    std::vector<MusicJob> jobs_;
    std::filesystem::path soundFont_;
    std::optional<MusicCache> cache_;
    std::shared_ptr<ReadyQueue> ready_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace music
