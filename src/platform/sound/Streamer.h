// Streamer: the music thread, which keeps every live stream's ring full (Stream.h).
//
// The mixer owns one and starts it with the first stream it hands over (Add); it runs until the
// mixer goes. Every few milliseconds, or at once when a stream is added, it tops up each stream
// it holds, opening and reading their decoders; a stream no voice holds any more is dropped (its
// decoder closed) here, off the main thread. Add is the main thread's only call: it takes a lock
// that the music thread holds only to pick up what was added, never while it decodes.
//
// A page has no threads: there the streamer has none, and the mixer calls TopUp once a frame,
// before it mixes, on the main loop. Topping up decodes what the ring lacks, about a frame's
// worth in a steady run, so the frame never waits on more than that.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sound {

class Stream;

class Streamer {
  public:
    // How often the thread looks at its streams when nothing wakes it.
    static constexpr int periodMilliseconds = 4;

    Streamer();
    ~Streamer();
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

    void Add(std::shared_ptr<Stream> stream);
    // Takes what was added and fills every stream still read. The thread's work; called by the
    // mixer itself only where there is no thread (threaded() is false).
    void TopUp();
    bool threaded() const { return thread_.joinable(); }

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Stream>> added_;
    bool stop_ = false;
    std::vector<std::shared_ptr<Stream>> streams_;  // the filler's
    std::thread thread_;                            // last: starts once the rest is in place
};

}  // namespace sound
