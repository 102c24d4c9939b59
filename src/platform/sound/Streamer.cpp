// Streamer: the music thread's loop.
#include "platform/sound/Streamer.h"

#include <chrono>

#include "platform/sound/Stream.h"

namespace sound {

#ifdef __EMSCRIPTEN__
Streamer::Streamer() = default;  // no thread in a page: the mixer tops up
#else
Streamer::Streamer() : thread_([this] { Run(); }) {}
#endif

Streamer::~Streamer() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> held(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Streamer::Add(std::shared_ptr<Stream> stream) {
    {
        const std::lock_guard<std::mutex> held(mutex_);
        added_.push_back(std::move(stream));
    }
    wake_.notify_one();
}

void Streamer::TopUp() {
    {
        const std::lock_guard<std::mutex> held(mutex_);
        for (auto& s : added_)
            streams_.push_back(std::move(s));
        added_.clear();
    }
    // A stream only this side still holds has no voice left to read it.
    std::erase_if(streams_, [](const std::shared_ptr<Stream>& s) { return s.use_count() == 1; });
    for (const auto& s : streams_)
        s->Fill();
}

void Streamer::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> held(mutex_);
            wake_.wait_for(held, std::chrono::milliseconds(periodMilliseconds),
                           [this] { return stop_ || !added_.empty(); });
            if (stop_) break;
        }
        TopUp();
    }
}

}  // namespace sound
