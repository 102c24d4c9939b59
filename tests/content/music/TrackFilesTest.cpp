// TrackFilesTest: the game's own note files: each reads cleanly, lasts a minute to two, and the
// set has what the game needs, with crazy mode clearly the wilder one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "content/music/ScoreFile.h"
#include "content/music/SynthRenderer.h"

namespace {

namespace fs = std::filesystem;

// The file name without its extension decides a track's group, through Crazy and Menu below; the
// name inside the score plays no part in that.
struct Track {
    std::string file;
    music::Score score;
};

// Loads every .txt file in the source tree's music folder. A file that does not parse fails the
// calling test through EXPECT_TRUE but is left out of the result, so the checks still run on the
// other tracks.
std::vector<Track> Shipped() {
    std::vector<Track> tracks;
    for (const auto& entry :
         fs::directory_iterator(fs::path(OCTAROLL_SOURCE_DIR) / "assets/music")) {
        if (entry.path().extension() != ".txt") continue;
        std::string text;
        auto score = music::LoadScore(entry.path(), text);
        EXPECT_TRUE(score) << score.error();
        if (score) tracks.push_back({entry.path().stem().string(), *score});
    }
    // directory_iterator gives entries in no specified order, so sorting by file name keeps
    // failure messages in the same order on every machine.
    std::sort(tracks.begin(), tracks.end(),
              [](const Track& a, const Track& b) { return a.file < b.file; });
    return tracks;
}

// With a start position of 0, rfind can match only at the very beginning: "crazy-menu" counts,
// "not-crazy-menu" does not.
bool Crazy(const Track& t) {
    return t.file.rfind("crazy-", 0) == 0;
}
// Matches anywhere in the name, so a crazy menu track is both Crazy and Menu.
bool Menu(const Track& t) {
    return t.file.find("menu") != std::string::npos;
}

// Counts parts, not instruments: three drum lines on one kit count as three.
int DrumParts(const music::Score& s) {
    return static_cast<int>(std::count_if(s.parts.begin(), s.parts.end(), [](const music::Part& p) {
        return p.kind == music::PartKind::Drum;
    }));
}

TEST(TrackFilesTest, EachModeHasAMenuTrackAndThreeRunTracksOfAMinuteToTwo) {
    const auto tracks = Shipped();
    // A group with no tracks reads as 0 through operator[], so its check below fails with its own
    // message.
    std::map<std::pair<bool, bool>, int> count;  // (crazy, menu)
    std::set<std::string> names;
    for (const Track& t : tracks) {
        ++count[{Crazy(t), Menu(t)}];
        names.insert(t.score.name);
        // A track that ends rings on for the tail after its last bar, so the tail counts towards
        // its length. A loop folds the tail into its start and lasts just its bars.
        const double seconds =
            t.score.Seconds() + (t.score.loop ? 0.0 : music::SynthRenderer::kTailSeconds);
        EXPECT_GE(seconds, 60.0) << t.file;
        EXPECT_LE(seconds, 120.0) << t.file;
        EXPECT_EQ(t.score.loop, Menu(t)) << t.file << ": menus loop, runs end";
        bool drums = false;
        for (const auto& in : t.score.instruments)
            drums |= in.channel == 10;
        EXPECT_TRUE(drums) << t.file << " has no drum kit on channel 10";
    }
    const auto of = [&](bool crazy, bool menu) { return count[std::make_pair(crazy, menu)]; };
    EXPECT_EQ(of(false, true), 1) << "normal menu";
    EXPECT_EQ(of(true, true), 1) << "crazy menu";
    EXPECT_GE(of(false, false), 3) << "normal runs";
    EXPECT_GE(of(true, false), 3) << "crazy runs";
    // The set drops duplicates, so the sizes match only when no two tracks share a name.
    EXPECT_EQ(names.size(), tracks.size()) << "the cache tells tracks apart by name";
}

TEST(TrackFilesTest, CrazyModeIsFasterBusierAndDistorted) {
    const auto tracks = Shipped();
    // The starting values lie beyond real tempos on either side, so the first track of each group
    // replaces them.
    double fastestNormal = 0.0, slowestCrazy = 1e9;
    std::set<double> tempos;
    std::set<int> keys;
    int normalDrums = 0, crazyDrums = 0, normalCount = 0, crazyCount = 0;
    for (const Track& t : tracks) {
        tempos.insert(t.score.tempo);
        keys.insert(t.score.keyRoot);
        if (Crazy(t)) {
            slowestCrazy = std::min(slowestCrazy, t.score.tempo);
            crazyDrums += DrumParts(t.score);
            ++crazyCount;
            // A distorted or saw lead: General MIDI 30 overdriven, 31 distortion, 82 saw.
            bool distorted = false;
            for (const auto& in : t.score.instruments)
                distorted |= in.program == 30 || in.program == 31 || in.program == 82;
            EXPECT_TRUE(distorted) << t.file;
        } else {
            fastestNormal = std::max(fastestNormal, t.score.tempo);
            normalDrums += DrumParts(t.score);
            ++normalCount;
        }
    }
    // Both groups must have tracks before the averages below divide by their counts.
    ASSERT_GT(normalCount, 0);
    ASSERT_GT(crazyCount, 0);
    // Compares the extremes, not the averages: with the fastest normal track at 130, each crazy
    // one must be above 140.
    EXPECT_GT(slowestCrazy, fastestNormal + 10) << "every crazy track is faster";
    // Averages per track, since the groups may differ in size. The casts keep the fractions: 7
    // parts over 2 tracks is 3.5, not 3.
    EXPECT_GT(static_cast<double>(crazyDrums) / crazyCount,
              static_cast<double>(normalDrums) / normalCount + 1.0)
        << "more percussion in crazy mode";
    EXPECT_EQ(tempos.size(), tracks.size()) << "each track its own tempo";
    // Tracks may share a key root, as long as the set as a whole uses at least six different ones.
    EXPECT_GE(keys.size(), 6u) << "and mostly their own keys";
}

}  // namespace
