// SampleRingTest: what fits, wrapping round, and one producer and one consumer thread at once.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sound/SampleRing.h"

namespace {

using sound::SampleRing;

// Frames numbered from first: left n, right -n.
std::vector<float> Numbered(int first, int count) {
    std::vector<float> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(static_cast<float>(first + i));
        v.push_back(-static_cast<float>(first + i));
    }
    return v;
}

TEST(SampleRing, TakesWhatFitsAndGivesBackInOrderAcrossTheWrap) {
    SampleRing ring(5);
    EXPECT_EQ(ring.capacity(), 8);
    EXPECT_EQ(ring.Write(Numbered(0, 6).data(), 6), 6);
    EXPECT_EQ(ring.Write(Numbered(6, 5).data(), 5), 2);  // full: frames 6 and 7 only
    EXPECT_EQ(ring.free(), 0);
    std::vector<float> out(2 * 10, 99.0f);
    EXPECT_EQ(ring.Read(out.data(), 4), 4);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), Numbered(0, 4));
    EXPECT_EQ(ring.Write(Numbered(8, 3).data(), 3), 3);  // past the end of the storage
    EXPECT_EQ(ring.available(), 7);
    EXPECT_EQ(ring.Read(out.data(), 10), 7);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 14), Numbered(4, 7));
    EXPECT_EQ(out[14], 99.0f);  // nothing beyond what was there
    EXPECT_EQ(ring.Read(out.data(), 1), 0);
}

// The producer writes numbered frames in uneven pieces into a small ring, the consumer reads
// them in other uneven pieces: every frame arrives once, in order, whatever the interleaving.
TEST(SampleRing, OneProducerAndOneConsumerLoseAndReorderNothing) {
    constexpr int total = 300000;
    SampleRing ring(64);
    std::atomic<bool> giveUp{false}, written{false};
    std::thread producer([&] {
        int next = 0;
        int piece = 1;
        while (next < total && !giveUp) {
            piece = piece * 7 % 45 + 1;
            const int n = std::min(piece, total - next);
            const std::vector<float> frames = Numbered(next, n);
            next += ring.Write(frames.data(), n);
            if (ring.free() == 0) std::this_thread::yield();
        }
        written = true;
    });
    int expected = 0;
    int wrong = 0;
    int piece = 3;
    int reads = 0;
    std::vector<float> buffer(2 * 64);
    // Until the producer is done and the ring empty, or the first wrong frame.
    while (wrong == 0 && !(written && ring.available() == 0)) {
        piece = piece * 5 % 61 + 1;
        const int got = ring.Read(buffer.data(), piece);
        for (int i = 0; i < got && wrong == 0; ++i, ++expected)
            if (buffer[2 * i] != static_cast<float>(expected) ||
                buffer[2 * i + 1] != -static_cast<float>(expected))
                ++wrong;
        if (got == 0) std::this_thread::yield();
        // Now and then the consumer falls behind, so that the producer also meets a full ring.
        if (++reads % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    giveUp = true;
    producer.join();
    EXPECT_EQ(wrong, 0) << "first bad frame near " << expected;
    EXPECT_EQ(expected, total);
    EXPECT_EQ(ring.available(), 0);
}

}  // namespace
