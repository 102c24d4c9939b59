// RectTest: the anchored layout rule against rectangles worked out by hand.
#include "platform/ui/Rect.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace {

// Feeds a single Rect a table of layouts and compares the box it places inside a given parent box.
// Each row holds the parent, the five layout fields and the expected result, all in the same
// units, so neither a canvas nor a scale is involved. A second test covers a size that turns
// negative.
struct Case {
    const char* name;
    ui::Box parent;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    ui::Box expected;
};

// The size is the span between the anchors plus sizeDelta, and the pivot point sits at that same
// fraction of the span plus anchoredPosition. For the off-centre pivot row, the span is 270x960
// and the size 280x960; the pivot lands at (0, 960) + (5, -5) = (5, 955), giving (5, -5) to (285,
// 955).
TEST(Rect, PlacesInsideItsParent) {
    const ui::Box screen{{0, 0}, {540, 960}};
    const Case cases[] = {
        {"centred point, centred pivot",
         screen,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {{220, 455}, {320, 505}}},
        {"top-left point, top-left pivot, moved in",
         screen,
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -20},
         {100, 50},
         {{10, 890}, {110, 940}}},
        {"bottom-right point, its pivot, moved in",
         screen,
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {200, 100},
         {{330, 10}, {530, 110}}},
        {"full stretch with a margin",
         screen,
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {{10, 20}, {530, 940}}},
        {"horizontal stretch, bottom pivot, raised",
         screen,
         {0, .5f},
         {1, .5f},
         {.5f, 0},
         {0, 100},
         {0, 80},
         {{0, 580}, {540, 660}}},
        {"stretch across a left half, off-centre pivot",
         screen,
         {0, 0},
         {.5f, 1},
         {0, 1},
         {5, -5},
         {10, 0},
         {{5, -5}, {285, 955}}},
        {"point inside an offset parent",
         {{100, 200}, {300, 400}},
         {.25f, .75f},
         {.25f, .75f},
         {0, 0},
         {0, 0},
         {10, 10},
         {{150, 350}, {160, 360}}},
    };
    scene::Scene s;
    // One element serves all rows, which works because the loop overwrites every layout field each
    // time.
    ui::Rect& r = s.Create("Element").AddBehaviour<ui::Rect>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        const ui::Box b = r.Place(c.parent);
        EXPECT_FLOAT_EQ(b.min.x, c.expected.min.x);
        EXPECT_FLOAT_EQ(b.min.y, c.expected.min.y);
        EXPECT_FLOAT_EQ(b.max.x, c.expected.max.x);
        EXPECT_FLOAT_EQ(b.max.y, c.expected.max.y);
    }
}

TEST(Rect, ShrunkPastZeroHoldsNoPoint) {
    scene::Scene s;
    ui::Rect& r = s.Create("Element").AddBehaviour<ui::Rect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {-600, 0};  // wider margins than the parent
    const ui::Box b = r.Place({{0, 0}, {540, 960}});
    // The width is 540 - 600 = -60, kept negative rather than clamped to zero. The minimum then
    // lies to the right of the maximum, so no x can fall between them, not even the box's own
    // centre.
    EXPECT_LT(b.size().x, 0.0f);
    EXPECT_FALSE(b.Contains(b.center()));
    EXPECT_FALSE(b.Contains({270, 480}));
}

}  // namespace
