// SampleRing: two monotonic counters, each written by one side and read by the other.
#include "platform/sound/SampleRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sound {

SampleRing::SampleRing(int capacityFrames)
    : mask_(std::bit_ceil(static_cast<uint64_t>(std::max(capacityFrames, 1))) - 1) {
    samples_.resize(2 * (mask_ + 1));
}

int SampleRing::available() const {
    // Read the consumer's counter first: the producer's can only grow meanwhile, so the
    // difference never goes negative.
    const uint64_t r = read_.load(std::memory_order_acquire);
    const uint64_t w = written_.load(std::memory_order_acquire);
    return static_cast<int>(w - r);
}

int SampleRing::Write(const float* stereo, int frames) {
    if (frames <= 0) return 0;
    const uint64_t w = written_.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading the frames it has given back.
    const uint64_t r = read_.load(std::memory_order_acquire);
    const int n = std::min(frames, capacity() - static_cast<int>(w - r));
    const uint64_t at = w & mask_;
    const int first = std::min<int>(n, static_cast<int>(mask_ + 1 - at));
    std::memcpy(samples_.data() + 2 * at, stereo, sizeof(float) * 2 * first);
    std::memcpy(samples_.data(), stereo + 2 * first, sizeof(float) * 2 * (n - first));
    // Release: the frames are in place before the consumer can see them counted.
    written_.store(w + n, std::memory_order_release);
    return n;
}

int SampleRing::Read(float* stereo, int frames) {
    if (frames <= 0) return 0;
    const uint64_t r = read_.load(std::memory_order_relaxed);
    const uint64_t w = written_.load(std::memory_order_acquire);
    const int n = std::min(frames, static_cast<int>(w - r));
    const uint64_t at = r & mask_;
    const int first = std::min<int>(n, static_cast<int>(mask_ + 1 - at));
    std::memcpy(stereo, samples_.data() + 2 * at, sizeof(float) * 2 * first);
    std::memcpy(stereo + 2 * first, samples_.data(), sizeof(float) * 2 * (n - first));
    read_.store(r + n, std::memory_order_release);
    return n;
}

}  // namespace sound
