// AudioFeedTest: pulling what was mixed, underruns, the lead and what reaches the card.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sound/AudioFeed.h"

namespace {

using sound::AudioFeed;

std::vector<float> Ramp(int frames) {
    std::vector<float> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(i / 1000.0f);
        v.push_back(-i / 1000.0f);
    }
    return v;
}

TEST(AudioFeed, PullsInOrderAndCountsAnUnderrunWhenItRunsShort) {
    AudioFeed feed(64, 128, 512);
    std::vector<float> out(2 * 64, 5.0f);
    // Before the game has mixed anything the device is not starved: silence, no underrun.
    feed.Pull(out.data(), 64);
    EXPECT_EQ(out, std::vector<float>(2 * 64, 0.0f));
    EXPECT_EQ(feed.underruns(), 0);

    const std::vector<float> mixed = Ramp(100);
    feed.Write(mixed.data(), 100);
    feed.Pull(out.data(), 64);
    EXPECT_EQ(out, std::vector<float>(mixed.begin(), mixed.begin() + 128));
    EXPECT_EQ(feed.underruns(), 0);
    feed.Pull(out.data(), 64);  // 36 left
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 72),
              std::vector<float>(mixed.begin() + 128, mixed.end()));
    EXPECT_EQ(std::vector<float>(out.begin() + 72, out.end()), std::vector<float>(56, 0.0f));
    EXPECT_EQ(feed.underruns(), 1);
    EXPECT_EQ(feed.framesPulled(), 3 * 64);
}

TEST(AudioFeed, TopsUpToItsLeadAndLengthensItAfterUnderrunsUpToTheLimit) {
    AudioFeed feed(64, 128, 256);
    EXPECT_EQ(feed.FramesToMix(800), 128);  // whatever the frame's time was
    const std::vector<float> mixed = Ramp(128);
    feed.Write(mixed.data(), 100);
    EXPECT_EQ(feed.FramesToMix(800), 28);
    std::vector<float> out(2 * 256);
    feed.Pull(out.data(), 256);  // runs dry
    EXPECT_EQ(feed.FramesToMix(0), 192);
    EXPECT_EQ(feed.lead(), 192);
    feed.Pull(out.data(), 64);
    feed.Pull(out.data(), 64);  // two more before the main thread looks: one step
    EXPECT_EQ(feed.FramesToMix(0), 256);
    feed.Pull(out.data(), 64);
    EXPECT_EQ(feed.FramesToMix(0), 256);  // capped
    EXPECT_EQ(feed.underruns(), 4);
}

TEST(AudioFeed, TheCardGetsMinusOneToOneAndNoNaN) {
    AudioFeed feed(4, 4, 4);
    const std::vector<float> mixed{1.5f, -3.0f, 0.25f, -1.0f, std::nanf(""), 1.0f, -0.0f, 7.0f};
    feed.Write(mixed.data(), 4);
    std::vector<float> out(8);
    feed.Pull(out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1.0f, -1.0f, 0.25f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
}

}  // namespace
