// MusicWorker: makes the game's tracks on a few threads of its own, the first job first.
//
// Each job is a parsed score with its slot and cache key. Every worker takes the next job not
// taken yet, in the order given (so the first, the menu the game opens with, is made first), and
// loads it from the cache, or renders it (SynthRenderer), encodes it (OpusTrack) and stores it
// there. What comes out is a streamed clip read from the cache file (from memory when there is
// no cache, or it cannot be written): the music is never held decoded. Finished tracks go to the
// ready queue in the order of the jobs, whichever thread finished first, so the game's track
// lists are the same on every launch; a track that cannot be made is pushed without a clip,
// with the reason. The game thread never waits for any of it: it takes what is ready.
//
// The pool is bounded: as many threads as the cores this process may run on, at most four, and
// never more than there are jobs. (At a lower priority they finished far later on a busy machine,
// while the game's frame, a millisecond or two, kept its pace either way.)
// The destructor cancels what is left (a render or an encoding in progress stops within
// milliseconds) and joins the threads, so a worker may be dropped at any time.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "content/music/MusicCache.h"
#include "content/music/OpusTrack.h"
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
    static constexpr int kMaxThreads = 4;

    // bitrate: what the tracks are encoded at (OpusTrack::kBitrate, or the bundle's).
    MusicWorker(std::vector<MusicJob> jobs, std::filesystem::path soundFont,
                std::optional<MusicCache> cache, std::shared_ptr<ReadyQueue> ready,
                int bitrate = OpusTrack::kBitrate);
    ~MusicWorker();
    MusicWorker(const MusicWorker&) = delete;
    MusicWorker& operator=(const MusicWorker&) = delete;

    // Every job has been pushed (or cancelled).
    bool done() const { return done_.load(); }
    int threads() const { return static_cast<int>(threads_.size()); }
    // How many threads a pool for `jobs` jobs gets on this machine.
    static int PoolSize(int jobs);
    // The job's track read back from the cache, checked, as a clip streamed from its file; without
    // a clip (and with why in the message) when the cache does not hold it whole.
    static Delivery FromCache(const MusicCache& cache, const MusicJob& job);

  private:
    void Run();
    Delivery Make(MusicJob& job);
    // Hands over finished jobs in job order.
    void Finish(size_t index, Delivery delivery);

    std::vector<MusicJob> jobs_;
    std::filesystem::path soundFont_;
    int bitrate_;
    std::optional<MusicCache> cache_;
    std::shared_ptr<ReadyQueue> ready_;
    std::atomic<size_t> next_{0};  // the next job to take
    std::mutex finishing_;
    std::vector<std::optional<Delivery>> finished_;  // by job, until handed over
    size_t handedOver_ = 0;
    int running_ = 0;  // threads still at work
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::vector<std::thread> threads_;  // last: they start once everything above is in place
};

}  // namespace music
