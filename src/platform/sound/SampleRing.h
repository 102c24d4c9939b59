// SampleRing: a lock-free ring of stereo frames from one producer thread to one consumer thread.
//
// The game thread writes what the mixer mixed; the audio device's callback reads it. Neither
// side ever waits for the other: Write stores what fits and says how much that was, Read takes
// what is there and says how much that was. Frames come out in the order they went in, none
// lost and none repeated. One thread may call Write and free(), one other thread Read;
// available() may be read from either (the producer sees a value that can only have shrunk
// since, the consumer one that can only have grown).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace sound {

class SampleRing {
  public:
    // Room for at least capacityFrames stereo frames (rounded up to a power of two, at least 1).
    explicit SampleRing(int capacityFrames);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    int capacity() const { return static_cast<int>(mask_ + 1); }
    int available() const;
    // Producer side.
    int free() const { return capacity() - available(); }
    int Write(const float* stereo, int frames);
    // Consumer side.
    int Read(float* stereo, int frames);

  private:
    std::vector<float> samples_;  // 2 * capacity, interleaved L R
    uint64_t mask_;
    // Counts of frames ever written and read; they never wrap in practice (2^64 frames).
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace sound
