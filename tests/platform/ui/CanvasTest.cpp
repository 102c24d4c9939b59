// CanvasTest: scale factor and screen rectangles in portrait and landscape, and the draw order.
#include "platform/ui/Canvas.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Rect.h"

namespace {

// Resizes a pretend window through the engine's input state and asks one canvas what it makes of
// it. Sizes are given in reference units, and the canvas turns them into pixel boxes with the
// origin at the bottom left, so expected values are worked out by hand as units times scale. The
// fixture supplies an engine, a root object and its canvas, and each test hangs its own elements
// below that root. No test runs an engine frame: scale, rectangles and walk order are computed
// when asked for, so a changed field counts at the next call. Error cases are observed by
// capturing the log.
constexpr glm::vec2 kPortrait{540, 960};
constexpr glm::vec2 kLandscape{1280, 720};

// Compares edge by edge to within a thousandth of a pixel, which leaves room for float rounding
// when units are multiplied by a factor such as 4/3. The checks are non-fatal, so one failure
// shows every edge that is off.
void ExpectBox(const ui::Box& b, glm::vec2 min, glm::vec2 max) {
    constexpr float eps = 1e-3f;
    EXPECT_NEAR(b.min.x, min.x, eps);
    EXPECT_NEAR(b.min.y, min.y, eps);
    EXPECT_NEAR(b.max.x, max.x, eps);
    EXPECT_NEAR(b.max.y, max.y, eps);
}

class CanvasTest : public ::testing::Test {
  protected:
    // The canvas takes its screen size from the input state, so this must come before the query it
    // is meant to affect. The casts drop any fraction, so sizes should be whole numbers.
    void SetScreen(glm::vec2 size) {
        engine.input.screenWidth = static_cast<int>(size.x);
        engine.input.screenHeight = static_cast<int>(size.y);
    }
    // Sets all five layout fields, so no test depends on the defaults of a new Rect. The position
    // and size are in reference units, not pixels.
    ui::Rect& AddRect(const std::string& name, scene::SceneObject& parent, glm::vec2 anchorMin,
                      glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
        auto& r = engine.scene.Create(name, &parent).AddBehaviour<ui::Rect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return r;
    }

    // Declaration order matters: root is created in the engine's scene and canvas is attached to
    // root, so each initialiser needs the member above it.
    platform::Engine engine;
    scene::SceneObject& root = engine.scene.Create("Canvas");
    ui::Canvas& canvas = root.AddBehaviour<ui::Canvas>();
};

TEST_F(CanvasTest, ScaleFactorBlendsWidthAndHeight) {
    const struct {
        glm::vec2 screen;
        // A match of 0 follows the width ratio alone, 1 the height ratio alone, and 0.5 their
        // geometric mean. At 1080x1920 both ratios are 2, so the blend is 2 as well.
        float match, scale;
    } cases[] = {
        {kPortrait, 0.5f, 1.0f},
        {{1080, 1920}, 0.5f, 2.0f},
        {kLandscape, 0.5f, 4.0f / 3.0f},  // sqrt(1280/540 * 720/960)
        {kLandscape, 0.0f, 1280.0f / 540.0f},
        {kLandscape, 1.0f, 720.0f / 960.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        SetScreen(c.screen);
        canvas.match = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
        // The canvas's own rectangle is the screen, whatever the scale.
        ExpectBox(canvas.ScreenRect(root), {0, 0}, c.screen);
    }
}

TEST_F(CanvasTest, ExpandKeepsTheWholeReferenceRectangleOnScreen) {
    canvas.expand = true;
    // The screens cover both limiting sides. 1080x2340 gives ratios 2 and 2.4375, so width
    // decides; 2560x1080 gives about 4.74 and 1.125, so height decides; 300x300 shrinks the layout
    // to 0.3125.
    const glm::vec2 screens[] = {kPortrait, kLandscape, {1080, 2340}, {2560, 1080}, {300, 300}};
    for (const glm::vec2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        SetScreen(screen);
        const glm::vec2 fits = screen / canvas.referenceResolution;
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), std::min(fits.x, fits.y));
        // A panel the size of the reference, centred, lies inside the screen.
        auto& panel = AddRect("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                              canvas.referenceResolution);
        // For 300x300 the 540x960 panel becomes 168.75x300, touching the top and bottom edges
        // exactly. The small tolerance below keeps rounding at such an edge from failing the test.
        const ui::Box b = canvas.ScreenRect(panel.object());
        EXPECT_GE(b.min.x, -1e-3f);
        EXPECT_GE(b.min.y, -1e-3f);
        EXPECT_LE(b.max.x, screen.x + 1e-3f);
        EXPECT_LE(b.max.y, screen.y + 1e-3f);
    }
}

TEST_F(CanvasTest, ScreenRectsInPortraitAndLandscape) {
    const glm::vec2 mid(0.5f);
    // Centred at (270, 480) in portrait, so it spans 270 ± 100 by 480 ± 40, which is (170, 440) to
    // (370, 520).
    ui::Rect& play = AddRect("PlayButton", root, mid, mid, mid, {0, 0}, {200, 80});
    // Anchor and pivot are both the top-left corner and y points up, so -20 moves the label down:
    // its top is 960 - 20 = 940 and its bottom 880.
    ui::Rect& label = AddRect("LevelText", root, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 60});
    // The anchors span the full width, so a sizeDelta.x of 0 means exactly as wide as the parent,
    // while the 100 in y is a plain height because both anchors share the same y.
    ui::Rect& bar = AddRect("BottomBar", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
    ui::Rect& panel = AddRect("Panel", root, mid, mid, mid, {0, 0}, {400, 400});
    // In portrait the panel spans (70, 280) to (470, 680). Its left half is 200x400, and the
    // negative sizeDelta takes 10 units off each side, leaving (80, 290) to (260, 670).
    ui::Rect& half =
        AddRect("LeftHalf", panel.object(), {0, 0}, {0.5f, 1}, mid, {0, 0}, {-20, -20});
    scene::SceneObject& fill = engine.scene.Create("Fill", &half.object());  // no Rect of its own

    const float k = 4.0f / 3.0f;  // landscape scale factor; its canvas is 960 x 540 units
    const struct {
        const char* name;
        const scene::SceneObject& element;
        glm::vec2 screen, min, max;
    } cases[] = {
        {"centred button, portrait", play.object(), kPortrait, {170, 440}, {370, 520}},
        {"centred button, landscape", play.object(), kLandscape, glm::vec2(380, 230) * k,
         glm::vec2(580, 310) * k},
        {"top-left label, portrait", label.object(), kPortrait, {20, 880}, {220, 940}},
        {"top-left label, landscape", label.object(), kLandscape, glm::vec2(20, 460) * k,
         glm::vec2(220, 520) * k},
        {"bottom bar, portrait", bar.object(), kPortrait, {0, 0}, {540, 100}},
        {"bottom bar, landscape", bar.object(), kLandscape, {0, 0}, {1280, 100 * k}},
        {"nested stretch, portrait", half.object(), kPortrait, {80, 290}, {260, 670}},
        {"nested stretch, landscape", half.object(), kLandscape, glm::vec2(290, 80) * k,
         glm::vec2(470, 460) * k},
        {"no Rect fills its parent, portrait", fill, kPortrait, {80, 290}, {260, 670}},
        {"no Rect fills its parent, landscape", fill, kLandscape, glm::vec2(290, 80) * k,
         glm::vec2(470, 460) * k},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen);
        ExpectBox(canvas.ScreenRect(c.element), c.min, c.max);
    }
    // The landscape button is still centred on the screen.
    SetScreen(kLandscape);
    EXPECT_NEAR(canvas.ScreenRect(play.object()).center().x, 640.0f, 1e-3f);
    EXPECT_NEAR(canvas.ScreenRect(play.object()).center().y, 360.0f, 1e-3f);
}

TEST_F(CanvasTest, TheTransformsLocalPositionMovesTheElementAndItsChildren) {
    SetScreen(kPortrait);
    ui::Rect& knob =
        AddRect("Knob", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    ui::Rect& dot =
        AddRect("Dot", knob.object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    knob.object().transform().localPosition = {-37.0f, 12.0f, 5.0f};  // z plays no part
    // The centre of the screen is (270, 480), and the local position is added on top of the
    // anchored one, here in pixels too because the portrait scale is 1.
    ExpectBox(canvas.ScreenRect(knob.object()), {270 - 20 - 37, 480 - 20 + 12},
              {270 + 20 - 37, 480 + 20 + 12});
    // The dot is anchored to the middle of the knob, so it shifts by the same (-37, 12) without
    // having an offset of its own.
    ExpectBox(canvas.ScreenRect(dot.object()), {270 - 5 - 37, 480 - 5 + 12},
              {270 + 5 - 37, 480 + 5 + 12});
}

TEST_F(CanvasTest, LocalScaleActsAboutThePivotAndCarriesToChildren) {
    const glm::vec2 mid(0.5f);
    ui::Rect& panel = AddRect("Panel", root, mid, mid, mid, {0, 0}, {400, 400});
    ui::Rect& half =
        AddRect("LeftHalf", panel.object(), {0, 0}, {0.5f, 1}, mid, {0, 0}, {-20, -20});
    panel.transform().localScale = glm::vec3(0.5f);
    // 400 units halved are 200, spread evenly about the central pivot: 270 ± 100 by 480 ± 100.
    ExpectBox(canvas.ScreenRect(panel.object()), {170, 380}, {370, 580});
    // Offsets from the panel's pivot are halved along with sizes. The half's x range of -190 to
    // -10 from the centre becomes -95 to -5, hence 175 to 265.
    ExpectBox(canvas.ScreenRect(half.object()), {175, 385}, {265, 575});
    // With a corner pivot that corner stays on the anchor (the screen's centre) as it shrinks.
    panel.pivot = {0, 0};
    ExpectBox(canvas.ScreenRect(panel.object()), {270, 480}, {470, 680});
}

TEST_F(CanvasTest, ElementOfAnotherCanvasIsAnError) {
    scene::SceneObject& other = engine.scene.Create("Other");
    other.AddBehaviour<ui::Canvas>();
    scene::SceneObject& stray = engine.scene.Create("Stray", &other);
    std::vector<std::string> errors;
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    const ui::Box b = canvas.ScreenRect(stray);
    // The capture holds a reference to the local errors vector, so it has to be removed before
    // that vector goes out of scope. Doing it ahead of the assertions also covers an early return
    // from ASSERT_EQ.
    logging::SetCapture(nullptr);
    ExpectBox(b, {0, 0}, {0, 0});
    // Fatal on purpose, because the lines after it index errors[0]. The message has to name both
    // the element and the canvas that was asked.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Stray'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'Canvas'"), std::string::npos) << errors[0];
}

TEST_F(CanvasTest, BadReferenceResolutionIsReportedOnceAndStaysFinite) {
    // A zero width would put a division by zero into the width ratio, so the canvas has to fall
    // back to some finite, positive scale.
    canvas.referenceResolution = {0, 960};
    std::vector<std::string> errors;
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    const float a = canvas.ScaleFactor();
    // The second call must give the same scale without logging again, since a scale asked for
    // repeatedly would otherwise flood the log.
    const float b = canvas.ScaleFactor();
    logging::SetCapture(nullptr);
    EXPECT_TRUE(std::isfinite(a) && a > 0.0f);
    EXPECT_EQ(a, b);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Canvas'"), std::string::npos) << errors[0];
}

TEST_F(CanvasTest, CanvasesDrawBySortOrderThenCreation) {
    auto make = [&](const char* name, int sortOrder, scene::SceneObject* parent = nullptr) {
        scene::SceneObject& o = engine.scene.Create(name, parent);
        o.AddBehaviour<ui::Canvas>().sortOrder = sortOrder;
        return &o;
    };
    // Ties with Hud below, and wins the earlier place because the fixture created it first.
    canvas.sortOrder = 1;
    make("Overlay", 5);
    make("Background", -1);
    make("Hud", 1);
    make("Hidden", 9)->SetActive(false);
    make("Off", 9)->GetBehaviour<ui::Canvas>()->SetEnabled(false);
    // This canvas is itself enabled, yet it is left out because it sits below an object whose
    // canvas is disabled. Its high sort order would put it last if it were listed.
    make("UnderOff", 9, engine.scene.Find("Off"));
    std::vector<std::string> order;
    for (const ui::Canvas* c : ui::Canvas::InDrawOrder(engine.scene))
        order.push_back(c->object().name);
    EXPECT_EQ(order, (std::vector<std::string>{"Background", "Canvas", "Hud", "Overlay"}));
}

TEST_F(CanvasTest, WalkIsDepthFirstAndLeavesNestedCanvasesOut) {
    scene::SceneObject& a = engine.scene.Create("A", &root);
    engine.scene.Create("A1", &a);
    engine.scene.Create("A2", &a);
    engine.scene.Create("Gone", &a).SetActive(false);
    scene::SceneObject& b = engine.scene.Create("B", &root);
    engine.scene.Create("Nested", &b).AddBehaviour<ui::Canvas>();
    engine.scene.Create("InNested", engine.scene.Find("Nested"));
    engine.scene.Create("B1", &b);
    // Destroyed but not flushed, so the walk has to skip objects that are only waiting to be
    // freed.
    engine.scene.Destroy(engine.scene.Create("Dying", &b));
    std::vector<std::string> order;
    // The canvas's own object is visited first, and siblings come in creation order, each followed
    // by its subtree. InNested goes missing together with Nested, while its later uncle B1 is
    // still reached.
    canvas.Walk(kPortrait, [&](const ui::Canvas::Element& e) { order.push_back(e.object.name); });
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "A", "A1", "A2", "B", "B1"}));
}

}  // namespace
