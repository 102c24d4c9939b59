// MusicWorker: the pool's loop: cache, else render, encode and keep, then hand over in order.
#include "content/music/MusicWorker.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "content/music/OpusTrack.h"
#include "content/music/SynthRenderer.h"

namespace music {

namespace {

std::string Seconds(std::chrono::steady_clock::time_point since) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
    return text;
}

}  // namespace

// With 8 cores and 6 jobs the smaller number is 6, cut to 4 threads; with 2 cores and 6 jobs it is
// 2. The lower bound of 1 matters because hardware_concurrency may return 0 when it cannot tell.
int MusicWorker::PoolSize(int jobs) {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifndef __EMSCRIPTEN__
    // The cores this process may run on (a container or taskset may allow fewer than there are).
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
    return std::clamp(std::min(cores, jobs), 1, kMaxThreads);
}

MusicWorker::MusicWorker(std::vector<MusicJob> jobs, std::filesystem::path soundFont,
                         std::optional<MusicCache> cache, std::shared_ptr<ReadyQueue> ready,
                         int bitrate)
    : jobs_(std::move(jobs)),
      soundFont_(std::move(soundFont)),
      bitrate_(bitrate),
      cache_(std::move(cache)),
      ready_(std::move(ready)),
      finished_(jobs_.size()) {
    // With no jobs no thread is started, so nobody would ever set done_ in Run; it has to be set
    // here.
    if (jobs_.empty()) {
        done_ = true;
        return;
    }
    const int n = PoolSize(static_cast<int>(jobs_.size()));
    // Set to the full count before the first thread starts. If it were counted up in the loop, a
    // quick thread could bring it back to zero and report the pool done while others were still to
    // be started.
    running_ = n;
    for (int i = 0; i < n; ++i)
        threads_.emplace_back([this] { Run(); });
}

MusicWorker::~MusicWorker() {
    // The flag goes up before the joins, or each join would wait for all the remaining jobs. The
    // threads use the members through `this`, so they must have ended before the members are
    // destroyed.
    cancel_ = true;
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void MusicWorker::Run() {
    for (;;) {
        // fetch_add gives each index to one thread only. The counter runs past the end, once for
        // each thread that finds nothing left: 6 jobs and 4 threads leave it at 10.
        const size_t index = next_.fetch_add(1);
        if (index >= jobs_.size() || cancel_) break;
        Delivery delivery = Make(jobs_[index]);
        // After a cancel Make may return a delivery with neither clip nor reason, which must not
        // be handed over as a failed track.
        if (cancel_) break;
        Finish(index, std::move(delivery));
    }
    // A thread counts itself out only after its last Finish, so when the count reaches zero every
    // push has been made and done_ can be believed.
    const std::lock_guard<std::mutex> held(finishing_);
    if (--running_ == 0) done_ = true;
}

void MusicWorker::Finish(size_t index, Delivery delivery) {
    const std::lock_guard<std::mutex> held(finishing_);
    finished_[index] = std::move(delivery);
    // If job 2 of three finishes first, slot 0 is empty and nothing is pushed. Job 0 then goes out
    // alone, and job 1 takes the waiting job 2 with it. Pushing under the lock keeps two threads
    // from mixing their runs.
    while (handedOver_ < finished_.size() && finished_[handedOver_]) {
        ready_->Push(std::move(*finished_[handedOver_]));
        finished_[handedOver_].reset();
        ++handedOver_;
    }
}

// A refusal by Load and a file that passes it but does not open as Opus both end here without a
// clip, with the reason in the message; Make then goes on to render.
Delivery MusicWorker::FromCache(const MusicCache& cache, const MusicJob& job) {
    const std::string& name = job.score.name;
    Delivery delivery;
    delivery.slot = job.slot;
    std::string why;
    if (auto size = cache.Load(name, job.key, why)) {
        const std::filesystem::path path = cache.PathFor(name, job.key);
        auto clip = OpusTrack::FromFile(name, path, *size);
        if (clip) {
            delivery.clip = *clip;
            delivery.message = "music: '" + name + "' from " + path.string();
            return delivery;
        }
        why = clip.error();
    }
    delivery.message = "music: '" + name + "' is not in the cache (" + why + ")";
    return delivery;
}

Delivery MusicWorker::Make(MusicJob& job) {
    const std::string& name = job.score.name;
    Delivery delivery;
    delivery.slot = job.slot;
    if (cache_) {
        delivery = FromCache(*cache_, job);
        if (delivery.clip) return delivery;
    }
    const auto start = std::chrono::steady_clock::now();
    auto rendered = SynthRenderer::Render(job.score, soundFont_, &cancel_);
    // A cancelled render is tested before its result, so that stopping early is not reported as an
    // error.
    if (cancel_) return delivery;
    if (!rendered) {
        delivery.message = "music: '" + name + "' not made: " + rendered.error();
        return delivery;
    }
    auto encoded = OpusTrack::Encode(*rendered, &cancel_, bitrate_);
    // The decoded track is large: three minutes of stereo floats at 48 kHz take about 69 MB. clear
    // alone would keep that memory through the storing and opening below, and up to four threads
    // may be here at once.
    rendered->clear();
    rendered->shrink_to_fit();
    if (cancel_) return delivery;
    if (!encoded) {
        delivery.message = "music: '" + name + "' not encoded: " + encoded.error();
        return delivery;
    }
    delivery.message = "music: '" + name + "' rendered in " + Seconds(start) + " s";
    if (cache_) {
        std::string error;
        const std::filesystem::path path = cache_->PathFor(name, job.key);
        if (cache_->Store(name, job.key, *encoded, error)) {
            // The size passed is that of the stream alone, not of the file, which has the checksum
            // after it. Store only reads the encoded bytes, so they are still there for the
            // fallback if storing or opening fails.
            auto clip = OpusTrack::FromFile(name, path, encoded->size());
            if (clip) {
                delivery.clip = *clip;
                delivery.message += ", kept as " + path.string();
                return delivery;
            }
            error = clip.error();
        }
        delivery.message += ", not kept: " + error;
    }
    // No cache to play from: the compressed track stays in memory.
    auto bytes = std::make_shared<const std::string>(std::move(*encoded));
    auto clip = OpusTrack::FromBytes(name, std::move(bytes));
    if (clip)
        delivery.clip = *clip;
    else
        delivery.message = "music: '" + name + "' not made: " + clip.error();
    return delivery;
}

}  // namespace music
