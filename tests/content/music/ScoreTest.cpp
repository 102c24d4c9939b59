// ScoreTest: the note events a score plays: where the notes fall, what they are, that each ends,
// and that the seeded melodies repeat for the same seed and stay in key.
#include "content/music/Score.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/music/ScoreFile.h"

namespace {

constexpr int kRate = 48000;

music::Score Parse(const std::string& body, const std::string& chords = "Am F C G") {
    auto score = music::ParseScore(
        "track T\ntempo 120\nseed 5\nkey A minor\ninstrument 1 1\n"
        "instrument 2 1\ninstrument 10 1\nchords c " +
            chords + "\nform c\n" + body,
        "t.txt");
    EXPECT_TRUE(score) << score.error();
    return score ? *score : music::Score{};
}

std::vector<music::NoteEvent> Ons(const std::vector<music::NoteEvent>& events, int channel) {
    std::vector<music::NoteEvent> ons;
    for (const auto& e : events)
        if (e.velocity > 0 && e.channel == channel) ons.push_back(e);
    return ons;
}

// At 120 per minute a 4-beat bar is 2 s: 96000 frames.
TEST(ScoreTest, ChordsStrikeTheBarsChordNearThePitchAndHoldThroughDashes) {
    const auto events = music::Perform(Parse("part 1 chord A3 4 x-.X\n"), kRate);
    const auto ons = Ons(events, 1);
    ASSERT_EQ(ons.size(), 4u * 2 * 3) << "two strikes a bar, three tones each, four bars";
    // Bar 1, Am near A3 (57): A3 C4 E4, at frame 0; the accent on step 4 of 4.
    EXPECT_EQ(ons[0].frame, 0);
    EXPECT_EQ(ons[0].key, 57);
    EXPECT_EQ(ons[1].key, 60);
    EXPECT_EQ(ons[2].key, 64);
    EXPECT_EQ(ons[3].frame, 72000);
    EXPECT_GT(ons[3].velocity, ons[0].velocity - 6) << "the accent is not quieter";
    // Bar 2, F: its root F3 (53) is the F nearest A3.
    EXPECT_EQ(ons[6].frame, 96000);
    EXPECT_EQ(ons[6].key, 53);
    // The first strike is held through '-' and ends at the rest on step 3 (frame 48000).
    for (const auto& e : events)
        if (e.velocity == 0 && e.key == 57 && e.frame < 72000) {
            EXPECT_EQ(e.frame, 48000);
        }
}

TEST(ScoreTest, EveryNoteEndsAndEventsAreInOrderWithOffsFirst) {
    const auto events =
        music::Perform(Parse("part 1 tones A2 8 01234567\npart 2 melody A4 8 x-xxx.xx phrase=1\n"
                             "part 10 drum 36 4 X.gx\n"),
                       kRate);
    ASSERT_FALSE(events.empty());
    std::map<std::pair<int, int>, int> open;  // (channel, key) -> notes sounding
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            ASSERT_LE(events[i - 1].frame, events[i].frame) << "event " << i;
            if (events[i - 1].frame == events[i].frame) {
                EXPECT_FALSE(events[i - 1].velocity > 0 && events[i].velocity == 0)
                    << "a note-off after a note-on at frame " << events[i].frame;
            }
        }
        auto& n = open[{events[i].channel, events[i].key}];
        if (events[i].velocity > 0) {
            ++n;
        } else {
            EXPECT_GT(n, 0) << "a note-off with no note sounding, key " << events[i].key;
            --n;
        }
    }
    for (const auto& [key, n] : open)
        EXPECT_EQ(n, 0) << "channel " << key.first << " key " << key.second << " never ends";
    EXPECT_LE(events.back().frame, 4 * 96000) << "nothing sounds past the last bar";
}

TEST(ScoreTest, TonesPickChordTonesUpwardAndPartsKeepToTheirBars) {
    const auto events = music::Perform(Parse("part 1 tones A2 4 0135 bars=2-3\n"), kRate);
    const auto ons = Ons(events, 1);
    ASSERT_EQ(ons.size(), 8u) << "bars 2 and 3 only";
    EXPECT_EQ(ons[0].frame, 96000);
    // F near A2 is F2 (41): root, third, root an octave up, third an octave up.
    EXPECT_EQ(ons[0].key, 41);
    EXPECT_EQ(ons[1].key, 45);
    EXPECT_EQ(ons[2].key, 53);
    EXPECT_EQ(ons[3].key, 60);
    EXPECT_EQ(ons[4].key, 48) << "C near A2 is C3";
    EXPECT_EQ(ons.back().frame, 96000 * 2 + 72000);
}

TEST(ScoreTest, APatternLongerThanABarCyclesOverTheBars) {
    const auto ons = Ons(music::Perform(Parse("part 10 drum 38 4 x...|..x.\n"), kRate), 10);
    ASSERT_EQ(ons.size(), 4u);
    EXPECT_EQ(ons[0].frame, 0);
    EXPECT_EQ(ons[1].frame, 96000 + 48000);
    EXPECT_EQ(ons[2].frame, 2 * 96000);
    EXPECT_EQ(ons[3].frame, 3 * 96000 + 48000);
    EXPECT_EQ(ons[0].key, 38);
}

TEST(ScoreTest, MelodiesFollowTheSeedStayInKeyAndRepeatTheirPhrases) {
    const std::string melody = "part 2 melody A4 8 xxxxxxxx phrase=1\n";
    music::Score score = Parse(melody, "Am Am Am Am Am Am Am Am");
    const auto first = Ons(music::Perform(score, kRate), 2);
    const auto again = Ons(music::Perform(score, kRate), 2);
    ASSERT_EQ(first.size(), 64u);
    std::vector<int> keys, keysAgain;
    for (size_t i = 0; i < first.size(); ++i) {
        keys.push_back(first[i].key);
        keysAgain.push_back(again[i].key);
    }
    EXPECT_EQ(keys, keysAgain) << "the same score plays the same notes";

    const std::set<int> aMinor = {9, 11, 0, 2, 4, 5, 7};
    for (int key : keys) {
        EXPECT_TRUE(aMinor.count(key % 12)) << key << " is not in A minor";
        EXPECT_GE(key, 69 - 5);
        EXPECT_LE(key, 69 + 17);
    }
    // Phrases of one bar go A A' B A, each from its own start: over the same chord the fourth
    // bar plays the first again, the third does not.
    auto bar = [&](int b) {
        return std::vector<int>(keys.begin() + 8 * b, keys.begin() + 8 * b + 8);
    };
    EXPECT_EQ(bar(0), bar(3)) << "the A phrase comes back";
    EXPECT_NE(bar(0), bar(2)) << "the B phrase differs";
    EXPECT_EQ(bar(4), bar(0)) << "and the form starts over";

    score.seed = 6;
    std::vector<int> other;
    for (const auto& e : Ons(music::Perform(score, kRate), 2))
        other.push_back(e.key);
    EXPECT_NE(keys, other) << "another seed, another melody";
}

TEST(ScoreTest, ChordToneIndexesClimbByOctaves) {
    const music::Chord seventh{0, {0, 4, 7, 10}};
    EXPECT_EQ(music::ChordTone(seventh, 0), 0);
    EXPECT_EQ(music::ChordTone(seventh, 3), 10);
    EXPECT_EQ(music::ChordTone(seventh, 4), 12);
    EXPECT_EQ(music::ChordTone(seventh, 9), 28);
}

}  // namespace
