// ColourTest: the HSV conversion, the contrast and hue figures, the run-start threat colour that
// reads against every level's walls, and its place on the shared material.
#include "effects/Colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/LevelFile.h"
#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// Prints red, green and blue only, for failure messages; two colours that differ in alpha alone
// look the same here.
std::string Rgb(const glm::vec4& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) +
           ")";
}

// Each row is compared by the length of the four-component difference, so alpha counts too. The
// mixed row works out as: value 0.8 is the strongest channel, 0.8 * (1 - 0.5) = 0.4 the weakest,
// and hue 0.25 lies halfway from yellow to green, which puts red halfway between them at 0.6.
TEST(ColourTest, HsvToRgbAtTheCornersOfTheHueCircle) {
    const struct {
        float h, s, v;
        glm::vec4 rgb;
    } cases[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0, 1}},          {1.0f / 6, 1.0f, 1.0f, {1, 1, 0, 1}},
        {2.0f / 6, 1.0f, 1.0f, {0, 1, 0, 1}},      {3.0f / 6, 1.0f, 1.0f, {0, 1, 1, 1}},
        {4.0f / 6, 1.0f, 1.0f, {0, 0, 1, 1}},      {5.0f / 6, 1.0f, 1.0f, {1, 0, 1, 1}},
        {1.0f, 1.0f, 1.0f, {1, 0, 0, 1}},          {0.25f, 0.5f, 0.8f, {0.6f, 0.8f, 0.4f, 1}},
        {0.7f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f, 1}},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = Colour::FromHsv(c.h, c.s, c.v);
        EXPECT_NEAR(glm::length(got - c.rgb), 0.0f, 1e-4f)
            << "hsv " << c.h << " " << c.s << " " << c.v;
    }
}

TEST(ColourTest, GeneratedColoursAreMediumBrightAndGoToTheSharedMaterialOnly) {
    platform::Engine engine(42);
    auto shared = std::make_shared<render::Material>();
    auto other = std::make_shared<render::Material>();
    other->color = glm::vec4(0.1f);
    auto& colour = engine.scene.Create("Colour").AddBehaviour<Colour>();
    colour.sharedThreatMaterial = shared;
    // The two trackers start at the wrong ends, so the first draw sets both. They hold the markers
    // 0, 0.5 and 1 for red, green or blue strongest, not real hues.
    float minHueSeen = 1.0f, maxHueSeen = 0.0f;
    for (int i = 0; i < 200; ++i) {
        colour.GenerateColour();
        const glm::vec4 c = colour.newColour();
        // Fatal, because the checks below look at the returned colour only and stand for the
        // material as long as the two are equal.
        ASSERT_EQ(shared->color, c);
        const float hi = std::max({c.x, c.y, c.z});
        const float lo = std::min({c.x, c.y, c.z});
        // The weakest channel is value * (1 - saturation): with value 0.7..0.72 and saturation
        // 0.54..0.56 that runs from 0.7 * 0.44 = 0.308 to 0.72 * 0.46 = 0.3312. The 1e-5 allows
        // for float rounding.
        EXPECT_GE(hi, 0.7f - 1e-5f);
        EXPECT_LE(hi, 0.72f + 1e-5f);
        EXPECT_GE(lo, 0.308f - 1e-5f);
        EXPECT_LE(lo, 0.3312f + 1e-5f);
        EXPECT_EQ(c.w, 1.0f);
        // Which channel is strongest tells the hue's third.
        const float third = c.x == hi ? 0.0f : (c.y == hi ? 0.5f : 1.0f);
        minHueSeen = std::min(minHueSeen, third);
        maxHueSeen = std::max(maxHueSeen, third);
    }
    // Exact comparison is fine, since only the three literal markers are ever stored. Passing
    // takes at least one draw with red strongest and one with blue strongest, so the hue is seen
    // to range over the circle.
    EXPECT_EQ(minHueSeen, 0.0f);
    EXPECT_EQ(maxHueSeen, 1.0f);
    EXPECT_EQ(other->color, glm::vec4(0.1f));
}

TEST(ColourTest, NoSharedMaterialIsReportedNotFollowed) {
    platform::Engine engine(1);
    auto& colour = engine.scene.Create("Colour").AddBehaviour<Colour>();
    std::vector<std::string> lines;
    // The capture writes into the local vector by reference, so it has to be removed before the
    // vector goes out of scope. That is done ahead of the fatal check, which could leave the test
    // early.
    logging::SetCapture([&lines](logging::Level, std::string_view l) { lines.emplace_back(l); });
    colour.GenerateColour();
    logging::SetCapture(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sharedThreatMaterial"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"Colour\""), std::string::npos) << lines[0];
}

// The figures WCAG 2.1 gives (or that follow from its formula) and hue distances round the circle.
TEST(ColourTest, ContrastAndHueDistanceMeasureAsTheStandardSays) {
    const glm::vec4 white{1.0f}, black{0, 0, 0, 1},
        grey76{0x76 / 255.0f, 0x76 / 255.0f, 0x76 / 255.0f, 1};
    EXPECT_NEAR(Colour::RelativeLuminance(white), 1.0f, 1e-6f);
    EXPECT_NEAR(Colour::RelativeLuminance(black), 0.0f, 1e-6f);
    // Pure green leaves only the green weight of the sum, so a swapped pair of channel weights
    // would show here.
    EXPECT_NEAR(Colour::RelativeLuminance({0, 1, 0, 1}), 0.7152f, 1e-6f);
    // The ratio is (lighter + 0.05) / (darker + 0.05), whichever colour comes first: white and
    // black give 1.05 / 0.05 = 21 both ways, red and white 1.05 / 0.2626 = 4.0.
    const struct {
        glm::vec4 a, b;
        float ratio;
    } contrasts[] = {
        {white, black, 21.0f},       {black, white, 21.0f},
        {white, grey76, 4.54f},  // the darkest grey that passes for text on white
        {{1, 0, 0, 1}, white, 4.0f}, {grey76, grey76, 1.0f},
    };
    for (const auto& c : contrasts)
        EXPECT_NEAR(Colour::ContrastRatio(c.a, c.b), c.ratio, 0.01f)
            << Rgb(c.a) << " on " << Rgb(c.b);

    // The distance is the shorter way round. The pair either side of red has hues 349.8 and 10.2,
    // which differ by 339.6 as plain numbers but by 20.4 on the circle. A grey gets 180, the
    // largest distance there is.
    const struct {
        glm::vec4 a, b;
        float degrees;
    } hues[] = {
        {{1, 0, 0, 1}, {1, 1, 0, 1}, 60.0f},
        {{1, 0, 0, 1}, {0, 0, 1, 1}, 120.0f},
        {{1, 0, 0.17f, 1}, {1, 0.17f, 0, 1}, 20.4f},  // 10.2 degrees either side of red
        {{0, 1, 1, 1}, {1, 0, 0, 1}, 180.0f},
        {grey76, {1, 0, 0, 1}, 180.0f},  // a grey has no hue to clash with
    };
    for (const auto& c : hues)
        EXPECT_NEAR(Colour::HueDistance(c.a, c.b), c.degrees, 0.1f)
            << Rgb(c.a) << " and " << Rgb(c.b);
}

// What the design draws: strongest channel 0.7..0.72, weakest 0.308..0.3312, opaque.
void ExpectMediumBright(const glm::vec4& c, const std::string& where) {
    // These checks are not fatal: a draw out of range is reported with its place and the caller
    // carries on with the next seed.
    const float hi = std::max({c.x, c.y, c.z});
    const float lo = std::min({c.x, c.y, c.z});
    EXPECT_GE(hi, 0.7f - 1e-5f) << where;
    EXPECT_LE(hi, 0.72f + 1e-5f) << where;
    EXPECT_GE(lo, 0.308f - 1e-5f) << where;
    EXPECT_LE(lo, 0.3312f + 1e-5f) << where;
    EXPECT_EQ(c.w, 1.0f) << where;
}

TEST(ColourTest, EveryLevelOfBothModesGetsThreatsThatReadAgainstItsWalls) {
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    // Both checks are fatal: the result may hold an error instead of levels, and a level added to
    // or dropped from the asset file needs the 40 changed here.
    ASSERT_TRUE(levels) << levels.error();
    ASSERT_EQ(levels->levels.size(), 40u);
    for (size_t i = 0; i < levels->levels.size(); ++i) {
        for (bool crazy : {false, true}) {
            const glm::vec4 wall = crazy ? levels->levels[i].crazyWall : levels->levels[i].wall;
            const std::string where =
                "level " + std::to_string(i + 1) + (crazy ? " crazy" : " normal");
            int shortOfContrast = 0, shortOfHue = 0;
            // A generator per seed makes each draw independent of the ones before it, so one seed
            // and one wall are enough to repeat a result.
            for (uint64_t seed = 1; seed <= 1000; ++seed) {
                clocks::Random random(seed);
                const glm::vec4 c = Colour::Draw(random, wall);
                // A comparison adds 0 or 1. Counting gives one message per wall and figure instead
                // of up to 1000, and a colour exactly at the minimum is not counted as short.
                shortOfContrast += Colour::ContrastRatio(c, wall) < Colour::minContrast;
                shortOfHue += Colour::HueDistance(c, wall) < Colour::minHueDistance;
                if (seed <= 20) ExpectMediumBright(c, where);
            }
            EXPECT_EQ(shortOfContrast, 0) << where << " " << Rgb(wall);
            EXPECT_EQ(shortOfHue, 0) << where << " " << Rgb(wall);
        }
    }
}

TEST(ColourTest, TheFirstDrawIsTheDesignsAndTheSameSeedGivesTheSameColour) {
    // Against black every medium-bright colour reads: the draw is the first one, hue first.
    const glm::vec4 black{0, 0, 0, 1};
    for (uint64_t seed : {1u, 3u, 99u}) {
        // All three start in the same state: a replays the draw by hand, b goes through Draw, and
        // c is kept unused for the replay further down.
        clocks::Random a(seed), b(seed), c(seed);
        // Declarators are initialised left to right, so the random numbers go to hue, saturation
        // and value in that order. Another order would give each a different number and break the
        // exact comparison.
        const float h = a.Range(0.0f, 1.0f), s = a.Range(0.54f, 0.56f), v = a.Range(0.7f, 0.72f);
        EXPECT_EQ(Colour::Draw(b, black), Colour::FromHsv(h, s, v)) << seed;
        // Equal next numbers mean both generators have advanced by the same amount, which a
        // comparison of the colours alone would not show.
        EXPECT_EQ(b.NextU32(), a.NextU32()) << "one draw taken, no more";
        // A replay: the same seed, the same wall, the same colour.
        const glm::vec4 wall{0.75f, 0.86f, 0.28f, 1.0f};
        clocks::Random d(seed);
        EXPECT_EQ(Colour::Draw(c, wall), Colour::Draw(d, wall)) << seed;
    }
}

TEST(ColourTest, AgainstAWallNoDrawCanReadTheBestOfABoundedNumberIsKept) {
    // A mid grey sits inside the threats' luminance band: no colour reaches 3:1 against it.
    const glm::vec4 grey{0.55f, 0.55f, 0.55f, 1.0f};
    // The second generator repeats the first one's sequence, so the test can list the candidates
    // Draw had to choose from.
    clocks::Random random(5), again(5);
    const glm::vec4 got = Colour::Draw(random, grey);
    std::vector<glm::vec4> candidates;
    for (int i = 0; i < Colour::maxDraws; ++i)
        candidates.push_back(Colour::RandomColour(again));
    EXPECT_EQ(random.NextU32(), again.NextU32()) << "exactly maxDraws draws, then it stops";
    ASSERT_NE(std::find(candidates.begin(), candidates.end(), got), candidates.end());
    for (const glm::vec4& c : candidates) {
        // If a candidate did read, Draw could rightly have stopped early and the count of draws
        // above would mean nothing.
        EXPECT_FALSE(Colour::Reads(c, grey));
        EXPECT_LE(Colour::ContrastRatio(c, grey), Colour::ContrastRatio(got, grey) + 1e-6f)
            << "against a grey only the contrast tells them apart";
    }
    ExpectMediumBright(got, "best of the draws");
}

// A level template with its two walls, as the tunnel builder points at it.
struct LevelRig {
    platform::Engine engine{3};
    Colour* colour = nullptr;
    TunnelSegment* level = nullptr;
    render::MaterialRef shared = std::make_shared<render::Material>();

    // Class state outlives a test, so it is reset before this rig sets its own level and mode.
    LevelRig() {
        TunnelManager::ResetClassState();
        AnimateTunnelManager::ResetClassState();
        level = &engine.scene.Create("Level 2").AddBehaviour<TunnelSegment>();
        level->normalModeMaterial = std::make_shared<render::Material>();
        level->crazyModeMaterial = std::make_shared<render::Material>();
        level->normalModeMaterial->color = {0.75f, 0.86f, 0.28f, 1.0f};  // yellow-green, light
        level->crazyModeMaterial->color = {0.03f, 0.0f, 0.6f, 1.0f};     // deep blue
        TunnelManager::currentTunnelSegment = level;
        colour = &engine.scene.Create("Threat Colour").AddBehaviour<Colour>();
        colour->sharedThreatMaterial = shared;
    }
    // The static pointer would otherwise outlast the engine that holds the segment and dangle in
    // the next test.
    ~LevelRig() { TunnelManager::currentTunnelSegment = nullptr; }
};

TEST(ColourTest, TheRunStartReadsAgainstTheWallOfTheModeBeingPlayed) {
    for (bool crazy : {false, true}) {
        LevelRig rig;
        // Set after the rig is built, because its constructor resets the class state of
        // AnimateTunnelManager.
        AnimateTunnelManager::IsCrazyMode = crazy;
        const glm::vec4 wall =
            crazy ? rig.level->crazyModeMaterial->color : rig.level->normalModeMaterial->color;
        for (int run = 0; run < 50; ++run) {
            rig.colour->GenerateColour();
            EXPECT_TRUE(Colour::Reads(rig.shared->color, wall))
                << (crazy ? "crazy " : "normal ") << Rgb(rig.shared->color);
        }
        // The rig's destructor clears only the segment pointer, so the mode is put back by hand.
        AnimateTunnelManager::IsCrazyMode = false;
    }
}

TEST(ColourTest, ANewWallMidRunGetsANewColourOnlyWhenTheOldOneNoLongerReads) {
    LevelRig rig;
    rig.engine.Frame(1.0 / 60.0);
    // Before the first run start the frame steps leave the material alone.
    rig.shared->color = {0.1f, 0.2f, 0.3f, 1.0f};
    rig.level->normalModeMaterial->color = {0.05f, 0.05f, 0.3f, 1.0f};
    rig.engine.Frame(1.0 / 60.0);
    EXPECT_EQ(rig.shared->color, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));

    // From this call on, the frame steps compare the colour with the current wall.
    rig.colour->GenerateColour();
    const glm::vec4 first = rig.shared->color;
    // A level-up to walls it still reads against: kept.
    TunnelSegment& next = rig.engine.scene.Create("Level 3").AddBehaviour<TunnelSegment>();
    next.normalModeMaterial = std::make_shared<render::Material>();
    // Even the darkest medium-bright colour, a blue of luminance about 0.104, stands at 0.154 /
    // 0.05 = 3.08 to 1 against black.
    next.normalModeMaterial->color = {0.0f, 0.0f, 0.0f, 1.0f};
    TunnelManager::currentTunnelSegment = &next;
    rig.engine.Frame(1.0 / 60.0);
    EXPECT_EQ(rig.shared->color, first);
    // Then to dark walls of its own hue: drawn again, to read against them.
    const glm::vec4 ownHue{first.x * 0.25f, first.y * 0.25f, first.z * 0.25f, 1.0f};
    // Scaling the three channels by one factor keeps the hue, so the hue distance is about 0 and
    // the old colour fails whatever its contrast. Fatal, as the redraw below depends on it.
    ASSERT_FALSE(Colour::Reads(first, ownHue));
    // The segment stays the same and only its material's colour changes, so noticing a new segment
    // would not be enough to pass.
    next.normalModeMaterial->color = ownHue;
    rig.engine.Frame(1.0 / 60.0);
    EXPECT_NE(rig.shared->color, first);
    EXPECT_TRUE(Colour::Reads(rig.shared->color, ownHue)) << Rgb(rig.shared->color);
    EXPECT_EQ(rig.colour->newColour(), rig.shared->color);
}

}  // namespace
