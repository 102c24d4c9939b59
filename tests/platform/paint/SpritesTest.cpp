// SpritesTest: every id draws an anti-aliased shape of the asked size, covered where the shape is
// and clear where it is not; the panel stretches as nine-slice; unknown ids and sizes fail.
#include "platform/paint/Sprites.h"

#include <cmath>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Draws sprites by id through MakeSprite and judges the alpha masks that come back, one byte of
// coverage per pixel. Make turns an id and a size into a sprite and reports a failed draw, while
// At and AtFraction read single pixels for the tests to compare. The id list drives the sweep over
// sizes, and the other tests name the ids they need. From there the checks go from broad to exact:
// probes at chosen points, total area against geometry, mirror symmetry, the panel's stretchable
// middle, and requests that must be refused. The tests share no sprites, so they can run in any
// order.
const char* const kIds[] = {"rounded-panel", "rounded-panel-dim",
                            "circle",        "ring",
                            "arrow-left",    "arrow-right",
                            "lock",          "pause",
                            "speaker-on",    "speaker-off",
                            "star",          "badge",
                            "knob",          "switch-track",
                            "play",          "sound_on",
                            "sound_off",     "link-rate",
                            "link-review",   "link-chat",
                            "link-people",   "gear"};

// The mask is stored row by row without padding, so a pixel sits at y * width + x. There is no
// range check: callers must keep x and y inside the sprite.
int At(const paint::Sprite& s, int x, int y) {
    return s.alpha[size_t(y) * s.width + x];
}
// Coverage at a point given in fractions of the width and height.
int AtFraction(const paint::Sprite& s, float fx, float fy) {
    // The conversion truncates, so 0.97 of a width of 64 is column 62. A fraction of 1.0 would
    // give column 64, one past the row, so fractions must stay below 1.
    return At(s, int(fx * float(s.width)), int(fy * float(s.height)));
}

// A failed draw is recorded but doesn't end the test, because googletest's ASSERT macros can't be
// used in a function that returns a value. The caller then goes on with whatever the sprite holds,
// so tests that index into it rely on the draw having worked.
paint::Sprite Make(const std::string& id, int size) {
    paint::Sprite s;
    EXPECT_TRUE(paint::MakeSprite(id, size, s)) << id;
    return s;
}

TEST(Sprites, EveryIdDrawsAnAntiAliasedShapeOfTheAskedSize) {
    // 97 is odd, so the centre falls inside a pixel instead of between two, and the switch track's
    // height of 97 / 2 rounds down to 48.
    for (int size : {8, 64, 97}) {
        for (const char* id : kIds) {
            SCOPED_TRACE(std::string(id) + " at " + std::to_string(size));
            const paint::Sprite s = Make(id, size);
            EXPECT_EQ(s.width, size);
            EXPECT_EQ(s.height, std::string(id) == "switch-track" ? size / 2 : size);
            ASSERT_EQ(s.alpha.size(), size_t(s.width) * size_t(s.height));
            // Each comparison adds 0 or 1. Clear and covered together make up the whole mask, and
            // between is the part of covered that is neither 0 nor 255.
            int clear = 0, covered = 0, between = 0, most = 0;
            for (uint8_t a : s.alpha) {
                clear += a == 0;
                covered += a > 0;
                between += a > 0 && a < 255;
                most = std::max<int>(most, a);
            }
            // At 8 pixels a shape may touch every pixel at least faintly, so a fully clear one is
            // demanded only at the larger sizes.
            if (size >= 16) {
                EXPECT_GT(clear, 0);
            }
            // Measured against the sprite's own peak, so one rule serves the dim panel too: with a
            // peak of 128 its corner must stay below 64, with a peak of 255 below 128.
            EXPECT_LT(s.alpha[0] * 2, most) << "the corner is outside every shape";
            EXPECT_GT(covered, s.width * s.height / 10);
            EXPECT_GT(between, 0) << "hard edges";
            EXPECT_EQ(most, std::string(id) == "rounded-panel-dim" ? 128 : 255);
        }
    }
}

TEST(Sprites, ShapesCoverTheirOwnPlaces) {
    // Points are fractions of the sprite's own width and height, so one table serves both sizes
    // and the half-height switch track. For the ring at size 64, a y of 0.07 is row 4, about 27.5
    // pixels from the centre and inside the band between radii 24.6 and 31. A y of 0.25 is row 16,
    // which falls in the hole.
    const struct {
        const char* id;
        float fx, fy;
        bool covered;
    } probes[] = {
        {"circle", 0.5f, 0.5f, true},
        {"circle", 0.03f, 0.03f, false},
        {"circle", 0.5f, 0.04f, true},
        {"circle", 0.88f, 0.88f, false},
        {"badge", 0.5f, 0.5f, true},
        {"badge", 0.03f, 0.97f, false},
        {"knob", 0.5f, 0.5f, true},
        {"knob", 0.97f, 0.03f, false},
        {"ring", 0.5f, 0.5f, false},
        {"ring", 0.5f, 0.07f, true},
        {"ring", 0.93f, 0.5f, true},
        {"ring", 0.5f, 0.25f, false},
        {"pause", 0.5f, 0.5f, false},
        {"pause", 0.33f, 0.5f, true},
        {"pause", 0.67f, 0.5f, true},
        {"pause", 0.33f, 0.1f, false},
        {"play", 0.45f, 0.5f, true},
        {"play", 0.2f, 0.5f, false},
        {"play", 0.8f, 0.2f, false},
        {"play", 0.8f, 0.5f, true},
        {"arrow-right", 0.7f, 0.5f, true},
        {"arrow-right", 0.33f, 0.5f, false},
        {"arrow-right", 0.36f, 0.26f, true},
        {"arrow-right", 0.9f, 0.5f, false},
        {"lock", 0.5f, 0.61f, false},
        {"lock", 0.3f, 0.8f, true},
        {"lock", 0.5f, 0.22f, true},
        {"lock", 0.5f, 0.33f, false},
        {"lock", 0.32f, 0.4f, true},
        {"lock", 0.1f, 0.2f, false},
        {"star", 0.5f, 0.5f, true},
        {"star", 0.5f, 0.2f, true},
        {"star", 0.2f, 0.15f, false},
        {"star", 0.5f, 0.9f, false},
        {"star", 0.14f, 0.41f, true},
        // The gear: the hole, the ring, a tooth straight out and the gap between two teeth.
        {"gear", 0.5f, 0.5f, false},
        {"gear", 0.5f, 0.25f, true},
        {"gear", 0.91f, 0.5f, true},
        {"gear", 0.5f + 0.40f * 0.3827f, 0.5f + 0.40f * 0.9239f, false},
        {"gear", 0.02f, 0.02f, false},
        {"speaker-on", 0.4f, 0.5f, true},
        {"speaker-on", 0.62f, 0.5f, true},
        {"speaker-on", 0.69f, 0.5f, false},
        {"speaker-on", 0.74f, 0.4f, true},
        {"speaker-on", 0.95f, 0.5f, false},
        {"speaker-off", 0.4f, 0.5f, true},
        {"speaker-off", 0.74f, 0.5f, true},
        {"speaker-off", 0.74f, 0.4f, false},
        {"speaker-off", 0.95f, 0.5f, false},
        {"switch-track", 0.5f, 0.5f, true},
        {"switch-track", 0.1f, 0.5f, true},
        {"switch-track", 0.02f, 0.06f, false},
        {"switch-track", 0.98f, 0.94f, false},
        {"link-rate", 0.5f, 0.5f, true},
        {"link-rate", 0.5f, 0.07f, true},
        {"link-rate", 0.5f, 0.15f, false},
        {"link-rate", 0.03f, 0.03f, false},
        {"link-review", 0.5f, 0.44f, false},
        {"link-review", 0.15f, 0.44f, true},
        {"link-review", 0.32f, 0.7f, true},
        {"link-review", 0.8f, 0.85f, false},
        {"link-chat", 0.5f, 0.44f, false},
        {"link-chat", 0.4f, 0.44f, true},
        {"link-chat", 0.8f, 0.85f, false},
        {"link-people", 0.40f, 0.36f, true},
        {"link-people", 0.66f, 0.30f, true},
        {"link-people", 0.1f, 0.1f, false},
        {"rounded-panel", 0.5f, 0.5f, true},
        {"rounded-panel", 0.0f, 0.0f, false},
        {"rounded-panel", 0.5f, 0.0f, true},
        {"rounded-panel", 0.0f, 0.5f, true},
    };
    for (int size : {64, 128}) {
        // Created anew for each size, so an id is drawn once per size and a sprite of 64 pixels is
        // never probed as one of 128.
        std::map<std::string, paint::Sprite> made;
        for (const auto& p : probes) {
            if (!made.count(p.id)) made[p.id] = Make(p.id, size);
            SCOPED_TRACE(std::string(p.id) + " at " + std::to_string(p.fx) + ", " +
                         std::to_string(p.fy) + ", size " + std::to_string(size));
            const int a = AtFraction(made[p.id], p.fx, p.fy);
            // A few levels of slack at either end allow for rounding. A probe that lands on an
            // anti-aliased edge reads something in between and fails whichever way it is marked,
            // so new points must keep clear of outlines.
            if (p.covered)
                EXPECT_GE(a, 250);
            else
                EXPECT_LE(a, 5);
        }
    }
}

TEST(Sprites, FilledAreasMatchTheirGeometry) {
    const int size = 96;
    // An edge pixel counts by the fraction it is covered, so the sum approximates the shape's true
    // area in pixels, which a count of covered pixels would overstate.
    auto area = [](const paint::Sprite& s) {
        double sum = 0.0;
        for (uint8_t a : s.alpha)
            sum += a / 255.0;
        return sum;
    };
    // Here r is 47, so the circle should cover about 6940 pixels, give or take 22.
    const double r = size / 2.0 - 1.0;  // one pixel of margin
    EXPECT_NEAR(area(Make("circle", size)), std::numbers::pi * r * r, 0.01 * r * r);
    const double band = 0.1 * size;
    // The band is 9.6 pixels wide and lies inside the outer radius, leaving a hole of radius 37.4
    // and an expected area of about 2545.
    const double inner = r - band;
    EXPECT_NEAR(area(Make("ring", size)), std::numbers::pi * (r * r - inner * inner), 0.02 * r * r);
    // The pill: a rectangle plus a circle, made of its two round ends.
    const paint::Sprite pill = Make("switch-track", size);
    // The pill is 48 high, so h is 23 and the straight part is 96 - 2 - 46 = 48 long. The area is
    // then about 1662 for the two ends plus 2208 for the rectangle.
    const double h = pill.height / 2.0 - 1.0, length = size - 2.0 - 2.0 * h;
    EXPECT_NEAR(area(pill), std::numbers::pi * h * h + length * 2.0 * h, 0.02 * size * h);
}

TEST(Sprites, MirroredPairsAndSymmetricShapes) {
    const paint::Sprite left = Make("arrow-left", 64), right = Make("arrow-right", 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(At(left, x, y), At(right, 63 - x, y)) << x << "," << y;
    for (const char* id : {"star", "lock", "pause", "circle", "ring"}) {
        const paint::Sprite s = Make(id, 64);
        // Half the columns are enough, since each is compared with its partner at 63 - x. The
        // arrows above must mirror exactly, while a single shape may differ by 2 levels between
        // its halves.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_NEAR(At(s, x, y), At(s, 63 - x, y), 2) << id << " " << x << "," << y;
    }
    // Sound on and off share the speaker and differ only to its right.
    const paint::Sprite on = Make("speaker-on", 64), off = Make("speaker-off", 64);
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The left half must be identical, so every difference counted below lies in the right
            // half.
            if (x < 32) {
                ASSERT_EQ(At(on, x, y), At(off, x, y)) << x << "," << y;
            }
            differ += At(on, x, y) != At(off, x, y);
        }
    EXPECT_GT(differ, 100);
}

TEST(Sprites, PanelStretchesAsNineSlice) {
    for (int size : {16, 64, 100}) {
        SCOPED_TRACE(size);
        const paint::Sprite panel = Make("rounded-panel", size);
        ASSERT_GT(panel.border, 1);
        // Leaves at least one row and column between the corner squares, which the loops below
        // need: column panel.border is their reference for the stretchable middle.
        ASSERT_LT(panel.border * 2, size);
        // Outside the corners every row and column is uniform, so stretching the middle and the
        // edges changes nothing: the whole curve lies in the corner squares.
        for (int y = 0; y < size; ++y)
            for (int x = panel.border; x < size - panel.border; ++x)
                ASSERT_EQ(At(panel, x, y), At(panel, panel.border, y)) << x << "," << y;
        // Full coverage is required right out to columns 0 and size - 1, so the panel has no clear
        // margin at its sides.
        for (int x = 0; x < size; ++x)
            for (int y = panel.border; y < size - panel.border; ++y)
                ASSERT_EQ(At(panel, x, y), 255) << x << "," << y;
        EXPECT_EQ(At(panel, 0, 0), 0);
        EXPECT_EQ(At(panel, size / 2, 0), 255);
        EXPECT_EQ(At(panel, size / 2, size - 1), 255);
    }
    for (const char* id : {"circle", "star", "switch-track"})
        EXPECT_EQ(Make(id, 64).border, 0);
}

TEST(Sprites, UnknownIdsAndSizesFailAndLeaveTheSpriteAlone) {
    // Ids must match exactly, so a capital letter or a trailing space makes one unknown. The
    // numeric cases cover zero, a negative size and one that is too large.
    const struct {
        const char* id;
        int size;
    } cases[] = {{"triangle", 64}, {"", 64},       {"Circle", 64}, {"circle ", 64},
                 {"circle", 0},    {"circle", -3}, {"star", 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.size));
        paint::Sprite s;
        // Recognisable contents that no draw would produce. Clearing or resizing the output before
        // checking the arguments would change them and fail the test.
        s.width = 7;
        s.alpha.assign(3, 9);
        EXPECT_FALSE(paint::MakeSprite(c.id, c.size, s));
        EXPECT_EQ(s.width, 7);
        EXPECT_EQ(s.alpha.size(), 3u);
    }
    // The smallest size must still succeed, although a one-pixel margin would leave no radius at
    // all. Only the pixel count is checked, not its coverage.
    paint::Sprite one;
    EXPECT_TRUE(paint::MakeSprite("circle", 1, one));
    EXPECT_EQ(one.alpha.size(), 1u);
}

}  // namespace
