// MusicWorker: the worker's loop: cache, else render and keep, then hand over.
#include "content/music/MusicWorker.h"

#include <chrono>
#include <cstdio>

#include "content/music/SynthRenderer.h"

namespace music {

MusicWorker::MusicWorker(std::vector<MusicJob> jobs, std::filesystem::path soundFont,
                         std::optional<MusicCache> cache, std::shared_ptr<ReadyQueue> ready)
    : jobs_(std::move(jobs)),
      soundFont_(std::move(soundFont)),
      cache_(std::move(cache)),
      ready_(std::move(ready)),
      thread_([this] { Run(); }) {}

MusicWorker::~MusicWorker() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

void MusicWorker::Run() {
    for (MusicJob& job : jobs_) {
        if (cancel_) break;
        const std::string& name = job.score.name;
        Delivery delivery;
        delivery.slot = job.slot;
        std::string why;
        if (cache_) {
            if (auto samples = cache_->Load(name, job.key, why)) {
                delivery.clip =
                    sound::Clip::Create(name, std::move(*samples), SynthRenderer::kRate, 2);
                delivery.message =
                    "music: '" + name + "' from " + cache_->PathFor(name, job.key).string();
                ready_->Push(std::move(delivery));
                continue;
            }
        }
        const auto start = std::chrono::steady_clock::now();
        auto rendered = SynthRenderer::Render(job.score, soundFont_, &cancel_);
        if (cancel_) break;
        if (!rendered) {
            delivery.message = "music: '" + name + "' not made: " + rendered.error();
            ready_->Push(std::move(delivery));
            continue;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.1f", seconds);
        delivery.message = "music: '" + name + "' rendered in " + took + " s";
        if (cache_) {
            std::string error;
            if (cache_->Store(name, job.key, *rendered, error))
                delivery.message += ", kept as " + cache_->PathFor(name, job.key).string();
            else
                delivery.message += ", not kept: " + error;
        }
        delivery.clip = sound::Clip::Create(name, std::move(*rendered), SynthRenderer::kRate, 2);
        ready_->Push(std::move(delivery));
    }
    done_ = true;
}

}  // namespace music
