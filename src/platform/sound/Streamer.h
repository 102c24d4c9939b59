// Streamer: the music thread, which keeps every live stream's ring full (Stream.h).
//
// The mixer owns one and starts it with the first stream it hands over (Add); it runs until the
// mixer goes. Every few milliseconds, or at once when a stream is added, it tops up each stream
// it holds, opening and reading their decoders; a stream no voice holds any more is dropped (its
// decoder closed) here, off the main thread. Add is the main thread's only call: it takes a lock
// that the music thread holds only to pick up what was added, never while it decodes.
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

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Stream>> added_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace sound
