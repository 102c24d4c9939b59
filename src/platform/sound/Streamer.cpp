// Streamer: the music thread's loop.
#include "platform/sound/Streamer.h"

#include <chrono>

#include "platform/sound/Stream.h"

namespace sound {

Streamer::Streamer() : thread_([this] { Run(); }) {}

Streamer::~Streamer() {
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

void Streamer::Run() {
    std::vector<std::shared_ptr<Stream>> streams;
    for (;;) {
        {
            std::unique_lock<std::mutex> held(mutex_);
            wake_.wait_for(held, std::chrono::milliseconds(periodMilliseconds),
                           [this] { return stop_ || !added_.empty(); });
            if (stop_) break;
            for (auto& s : added_)
                streams.push_back(std::move(s));
            added_.clear();
        }
        // A stream only this thread still holds has no voice left to read it.
        std::erase_if(streams, [](const std::shared_ptr<Stream>& s) { return s.use_count() == 1; });
        for (const auto& s : streams)
            s->Fill();
    }
}

}  // namespace sound
