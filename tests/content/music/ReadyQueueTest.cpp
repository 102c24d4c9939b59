// ReadyQueueTest: everything pushed comes out once, in the order pushed, also across threads.
#include "content/music/ReadyQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks the queue from one thread and then with a producer and a consumer running together. Each
// delivery carries its number in the message and the clip name, so a lost, repeated or swapped one
// shows up as a wrong number.
music::Delivery Numbered(int n) {
    music::Delivery d;
    d.slot = n % 2 ? music::Slot::Run : music::Slot::CrazyRun;
    d.clip = sound::Clip::Silence("clip " + std::to_string(n), 0.01);
    d.message = std::to_string(n);
    return d;
}

TEST(ReadyQueueTest, HandsOverInOrderAndOnlyOnce) {
    music::ReadyQueue queue;
    EXPECT_TRUE(queue.TakeAll().empty());
    EXPECT_TRUE(queue.Empty());
    for (int n = 0; n < 3; ++n)
        queue.Push(Numbered(n));
    EXPECT_FALSE(queue.Empty());
    auto taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(taken[static_cast<size_t>(n)].message, std::to_string(n));
        EXPECT_EQ(taken[static_cast<size_t>(n)].clip->name(), "clip " + std::to_string(n));
    }
    EXPECT_TRUE(queue.TakeAll().empty()) << "taken once";
    // The queue stays usable after being emptied, and the next take holds only what was pushed
    // since.
    queue.Push(Numbered(3));
    taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, "3");
}

TEST(ReadyQueueTest, APushingThreadAndATakingThreadLoseNothingAndKeepTheOrder) {
    music::ReadyQueue queue;
    constexpr int kCount = 500;
    std::thread producer([&] {
        for (int n = 0; n < kCount; ++n)
            queue.Push(Numbered(n));
    });
    std::vector<int> seen;
    // A take may return nothing or any part of the sequence, depending on how the threads
    // interleave, so the numbers are gathered until all 500 are in.
    while (static_cast<int>(seen.size()) < kCount)
        for (const auto& d : queue.TakeAll())
            seen.push_back(std::stoi(d.message));
    // The thread must be joined before its object is destroyed, and it uses the local queue until
    // it ends.
    producer.join();
    for (int n = 0; n < kCount; ++n)
        ASSERT_EQ(seen[static_cast<size_t>(n)], n);
}

}  // namespace
