// UiPassTest: the UI drawn over the frame: fills, texts, sprites, nine-slices, aspect, group
// alpha, order and batching, read back from a real GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "GlContext.h"
#include "Picture.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace {

using gltest::GlContext;
using gltest::Picture;

// Matches the canvas reference resolution in the fixture, so the test coordinates below read
// directly as pixels.
constexpr int W = 200, H = 200;

// Alpha is ignored. The threshold sits above the bare background, so a whole-frame count of lit
// pixels measures what the UI drew.
bool Lit(const glm::ivec4& c) {
    return c.x + c.y + c.z > 60;
}

// Elements go into one scene under one canvas. Tests that loop over cases build a fresh engine
// instead, so that nothing from an earlier case is left in the frame.
class UiPassTest : public ::testing::Test {
  protected:
    platform::Engine engine{5};
    std::unique_ptr<gl::GlRenderer> renderer;
    // Points into engine.scene, which holds the object. It stays null when SetUp skips, and the
    // test body does not run then.
    scene::SceneObject* canvas = nullptr;

    void SetUp() override {
        GlContext* ctx = GlContext::Get();
        if (!ctx) GTEST_SKIP() << GlContext::why();
        std::string error;
        renderer = ctx->NewRenderer(W, H, error);
        ASSERT_TRUE(renderer) << error;
        canvas = &engine.scene.Create("Canvas");
        canvas->AddBehaviour<ui::Canvas>().referenceResolution = {W, H};  // one unit, one pixel
    }
    // An element centred at (x, y) pixels from the bottom-left, w x h.
    scene::SceneObject& Element(float x, float y, float w, float h,
                                scene::SceneObject* parent = nullptr) {
        // Both anchors sit at the parent's bottom-left corner, so anchoredPosition is the
        // element's centre measured from there and sizeDelta is its full size. A null parent means
        // the canvas.
        scene::SceneObject& o = engine.scene.Create("element", parent ? parent : canvas);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.anchoredPosition = {x, y};
        r.sizeDelta = {w, h};
        return o;
    }
    ui::Image& Image(float x, float y, float w, float h,
                     const glm::vec4& colour = glm::vec4(1.0f)) {
        auto& i = Element(x, y, w, h).AddBehaviour<ui::Image>();
        i.color = colour;
        return i;
    }
    // Draws the UI alone, with no camera pass. The tests read drawCalls() after this and expect
    // the count of this one draw, not a running total.
    Picture Frame() {
        renderer->DrawUI(engine.scene);
        return Picture::Read(*renderer);
    }
    // Lit pixels in a box given bottom-up, as the UI places things.
    int LitIn(const Picture& p, int x0, int y0, int x1, int y1) const {
        // Picture rows run top-down, so the half-open range [y0, y1) becomes [H - y1, H - y0). For
        // example, y 10 to 28 becomes rows 172 to 190.
        return p.Count(x0, H - y1, x1, H - y0, Lit);
    }
};

TEST_F(UiPassTest, AFilledImageCoversItsShareOfItsRectFromTheRightSide) {
    struct Case {
        ui::FillMethod method;
        float amount;
        glm::ivec4 covered, empty;  // boxes x0, y0, x1, y1 bottom-up inside the 100 x 100 rect
    };
    // The rect runs from (50, 50) to (150, 150).
    for (const Case& c : {
             Case{ui::FillMethod::Horizontal, 0.5f, {50, 50, 100, 150}, {100, 50, 150, 150}},
             Case{ui::FillMethod::Vertical, 0.5f, {50, 50, 150, 100}, {50, 100, 150, 150}},
             // Clockwise from the top: half is the right side, a quarter the top-right.
             Case{ui::FillMethod::Radial, 0.5f, {100, 50, 150, 150}, {50, 50, 100, 150}},
             Case{ui::FillMethod::Radial, 0.25f, {100, 100, 150, 150}, {50, 50, 100, 100}},
         }) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.amount);
        platform::Engine fresh{6};
        scene::SceneObject& root = fresh.scene.Create("Canvas");
        root.AddBehaviour<ui::Canvas>().referenceResolution = {W, H};
        scene::SceneObject& o = fresh.scene.Create("bar", &root);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.anchoredPosition = {100, 100};
        r.sizeDelta = {100, 100};
        auto& image = o.AddBehaviour<ui::Image>();
        image.fillMethod = c.method;
        image.SetFillAmount(c.amount);
        renderer->DrawUI(fresh.scene);
        const Picture p = Picture::Read(*renderer);
        // In these boxes z and w hold x1 and y1, not a size.
        const glm::ivec4 a = c.covered, e = c.empty;
        const int area = (a.z - a.x) * (a.w - a.y);
        // The box is shrunk by a pixel on each side so that edge coverage does not matter, and
        // then has to be lit completely. For the horizontal half that is 48 x 98 = 4704 pixels.
        EXPECT_GE(LitIn(p, a.x + 1, a.y + 1, a.z - 1, a.w - 1), (a.z - a.x - 2) * (a.w - a.y - 2));
        EXPECT_EQ(LitIn(p, e.x + 1, e.y + 1, e.z - 1, e.w - 1), 0);
        // Nothing outside the rect.
        EXPECT_EQ(p.Count(Lit), LitIn(p, 50, 50, 150, 150));
        // Caps the total so that an overfilled image fails. The limit comes to 5150 in each case:
        // 100 x 50 + 150 for the halves, and 50 x 50 doubled + 150 for the quarter.
        EXPECT_LE(p.Count(Lit), area * (c.amount == 0.25f ? 2 : 1) + 150);
    }
}

TEST_F(UiPassTest, AnEmptyFillDrawsNothing) {
    Image(100, 100, 100, 100).SetFillAmount(0.0f);
    EXPECT_EQ(Frame().Count(Lit), 0);
}

TEST_F(UiPassTest, TextDrawsInsideItsRectAndNowhereElse) {
    for (ui::TextAlignment align :
         {ui::TextAlignment::MiddleLeft, ui::TextAlignment::MiddleRight}) {
        platform::Engine fresh{7};
        scene::SceneObject& root = fresh.scene.Create("Canvas");
        root.AddBehaviour<ui::Canvas>().referenceResolution = {W, H};
        scene::SceneObject& o = fresh.scene.Create("label", &root);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.anchoredPosition = {100, 100};
        r.sizeDelta = {180, 60};
        auto& text = o.AddBehaviour<ui::Text>();
        text.text = "Hi";
        text.fontSize = 32;
        text.alignment = align;
        renderer->DrawUI(fresh.scene);
        const Picture p = Picture::Read(*renderer);
        // The label's rect, 180 x 60 centred on (100, 100). Comparing this count with that of the
        // whole frame shows that no glyph pixel falls outside.
        const int inside = LitIn(p, 10, 70, 190, 130);
        EXPECT_GT(inside, 60);
        EXPECT_EQ(p.Count(Lit), inside);
        // Left-aligned text sits in the left half, right-aligned in the right.
        const bool left = align == ui::TextAlignment::MiddleLeft;
        // The rect is centred on x = 100, so the half opposite the alignment must be empty over
        // the full height.
        EXPECT_EQ(LitIn(p, left ? 100 : 0, 0, left ? W : 100, H), 0);
    }
}

TEST_F(UiPassTest, TextIsDrawnInItsColourAndScalesWithTheCanvas) {
    auto& text = Element(100, 100, 200, 100).AddBehaviour<ui::Text>();
    text.text = "OK";
    text.fontSize = 20;
    text.color = {1, 0, 0, 1};
    // Taken before the canvas changes, as the baseline for the larger text.
    const Picture small = Frame();
    EXPECT_EQ(small.Count([](const glm::ivec4& c) { return c.y > 20 || c.z > 20; }), 0);
    const int smallCount = small.Count(Lit);
    EXPECT_GT(smallCount, 0);
    // Half the reference resolution: twice the pixels per unit, so the glyphs grow.
    canvas->GetBehaviour<ui::Canvas>()->referenceResolution = {W / 2, H / 2};
    // At two pixels per unit, these halved numbers cover the same pixels as before. The font size
    // stays at 20 units, so the glyphs double in both directions and cover about four times the
    // area. Asking for more than three times leaves room for soft edges.
    text.object().GetBehaviour<ui::Rect>()->anchoredPosition = {50, 50};
    text.object().GetBehaviour<ui::Rect>()->sizeDelta = {100, 50};
    EXPECT_GT(Frame().Count(Lit), smallCount * 3);
}

// WCAG relative luminance of an sRGB pixel.
double Luminance(const glm::ivec4& c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.x) + 0.7152 * lin(c.y) + 0.0722 * lin(c.z);
}

TEST_F(UiPassTest, AnOutlinedTextReadsOverAnyColourAndFadesWithItsText) {
    // White text with a dark outline over blocks of every kind of colour a threat may have.
    struct Case {
        glm::vec4 behind;
        bool outlined;
        double contrast;  // at least (outlined) or at most (plain)
    };
    // The plain cases show that the outline is what makes the difference. White on the yellow
    // block gives about (1 + 0.05) / (0.78 + 0.05) = 1.27, just under the 1.3 allowed.
    for (const Case& c :
         {Case{{1, 1, 1, 1}, true, 4.5}, Case{{1, 0.9f, 0.2f, 1}, true, 4.5},
          Case{{0.2f, 1, 0.9f, 1}, true, 4.5}, Case{{0.1f, 0.1f, 0.1f, 1}, true, 4.5},
          Case{{1, 1, 1, 1}, false, 1.05}, Case{{1, 0.9f, 0.2f, 1}, false, 1.3}}) {
        platform::Engine fresh{7};
        scene::SceneObject& root = fresh.scene.Create("Canvas");
        root.AddBehaviour<ui::Canvas>().referenceResolution = {W, H};
        // Block and text get the same rect, and the text is created second so that it draws on
        // top. The explicit return type matters: without it the lambda would return the object by
        // value instead of a reference into the scene.
        auto place = [&](const char* name) -> scene::SceneObject& {
            scene::SceneObject& o = fresh.scene.Create(name, &root);
            auto& r = o.AddBehaviour<ui::Rect>();
            r.anchorMin = r.anchorMax = {0.0f, 0.0f};
            r.anchoredPosition = {100, 100};
            r.sizeDelta = {180, 80};
            return o;
        };
        place("threat").AddBehaviour<ui::Image>().color = c.behind;
        auto& text = place("score").AddBehaviour<ui::Text>();
        text.text = "88";
        text.fontSize = 48;
        if (c.outlined) {
            text.outlineColor = {0, 0, 0, 0.85f};
            text.outlineWidth = 2.5f;
        }
        renderer->DrawUI(fresh.scene);
        const Picture p = Picture::Read(*renderer);
        double darkest = 1.0, brightest = 0.0;
        // Count serves as a loop over the rect here and its result is dropped. The rect is centred
        // vertically, so rows 60 to 140 are the same top-down and bottom-up. The starting values
        // are the opposite extremes, so the first pixel can replace them.
        p.Count(10, 60, 190, 140, [&](const glm::ivec4& px) {
            darkest = std::min(darkest, Luminance(px));
            brightest = std::max(brightest, Luminance(px));
            return true;
        });
        // Compares the lightest and darkest pixels of the whole rect, block included. On a white
        // block only the outline can supply the dark end; on the dark block the white text
        // supplies the light end.
        const double contrast = (brightest + 0.05) / (darkest + 0.05);
        if (c.outlined)
            EXPECT_GE(contrast, c.contrast) << gltest::Describe(glm::ivec4(c.behind * 255.0f));
        else
            EXPECT_LE(contrast, c.contrast) << gltest::Describe(glm::ivec4(c.behind * 255.0f));

        // Faded out with its text, the outline goes too: only the block is left.
        if (!c.outlined) continue;
        text.color.w = 0.0f;
        renderer->DrawUI(fresh.scene);
        const Picture faded = Picture::Read(*renderer);
        // The reference colour is read from the frame itself, so the match can be exact, with no
        // allowance for how the block's colour was rounded.
        const glm::ivec4 block = faded.At(100, 100);
        EXPECT_EQ(faded.Count(10, 60, 190, 140, [&](const glm::ivec4& px) { return px != block; }),
                  0);
    }
}

TEST_F(UiPassTest, GroupAlphaScalesWhatItHoldsAndZeroDrawsNothing) {
    // The group covers the whole canvas, so its bottom-left corner is the canvas's and the
    // children's positions still read as screen pixels.
    scene::SceneObject& group = Element(100, 100, 200, 200);
    auto& g = group.AddBehaviour<ui::Group>();
    auto& image = Element(100, 100, 50, 50, &group).AddBehaviour<ui::Image>();
    image.color = {1, 1, 1, 1};
    auto& label = Element(100, 40, 150, 40, &group).AddBehaviour<ui::Text>();
    label.text = "Hidden";
    g.alpha = 0.5f;
    glm::ivec4 half = Frame().At(100, 100);
    // White at half alpha over the dark background: 255 x 0.5 is about 128.
    EXPECT_NEAR(half.x, 128, 3);
    g.alpha = 0.0f;
    const Picture none = Frame();
    EXPECT_EQ(none.Count(Lit), 0);
    // Nothing lit is not enough: a fully transparent group must not cost a draw call either.
    EXPECT_EQ(renderer->drawCalls(), 0);
}

TEST_F(UiPassTest, LaterSiblingsDrawOverEarlierOnesAndPlainBlocksShareOneCall) {
    // Red spans x 60 to 120 and green 80 to 140, so x = 100 lies in both and x = 65 in red alone.
    Image(90, 100, 60, 60, {1, 0, 0, 1});
    Image(110, 100, 60, 60, {0, 1, 0, 1});
    for (int i = 0; i < 8; ++i)
        Image(10.0f + 20.0f * static_cast<float>(i), 20, 10, 10);
    const Picture p = Frame();
    EXPECT_EQ(p.At(100, 100), glm::ivec4(0, 255, 0, 255));  // the overlap
    EXPECT_EQ(p.At(65, 100), glm::ivec4(255, 0, 0, 255));
    // Ten blocks without a sprite, two of them overlapping, still fit in one batch because their
    // order is kept inside it.
    EXPECT_EQ(renderer->drawCalls(), 1);
}

TEST_F(UiPassTest, ButtonsSideBySideShareOneCallPerTextureAndOverlapsKeepTheirOrder) {
    auto button = [&](float x, float y, const glm::vec4& back, const char* label) {
        Image(x, y, 60, 40, back).sprite = "rounded-panel";
        auto& t = Element(x, y, 60, 40).AddBehaviour<ui::Text>();
        t.text = label;
        t.fontSize = 20;
        t.color = {1, 0, 0, 1};
    };
    // Columns at x 40, 100 and 160, rows at y 150 and 100. The buttons are 60 wide and touch
    // without overlapping, so panels can be drawn ahead of earlier labels without changing the
    // picture.
    for (int i = 0; i < 6; ++i)
        button(40.0f + 60.0f * static_cast<float>(i % 3),
               150.0f - 50.0f * static_cast<float>(i / 3), {0, 0, 1, 1}, "ok");
    Frame();
    EXPECT_EQ(renderer->drawCalls(), 2);  // the panels, then the labels
    // A panel laid over a label hides it, though an earlier panel batch is on its texture.
    Image(100, 150 - 25, 200, 110, {0, 0, 1, 1}).sprite = "rounded-panel";
    const Picture p = Frame();
    // The new panel spans y 70 to 180, over both rows of labels. Joining the first panel batch
    // would put it under them, so it needs a third call.
    EXPECT_EQ(renderer->drawCalls(), 3);
    EXPECT_EQ(p.Count(0, 0, W, 100, [](const glm::ivec4& c) { return c.x > 60; }), 0);
}

TEST_F(UiPassTest, SpritesKeepTheirShapePanelsTheirCornersAndAspectItsProportions) {
    ui::Image& circle = Image(50, 150, 80, 80);
    circle.sprite = "circle";
    ui::Image& panel = Image(150, 150, 90, 60);
    panel.sprite = "rounded-panel";
    ui::Image& track = Image(100, 50, 80, 80);
    track.sprite = "switch-track";  // twice as wide as tall
    track.preserveAspect = true;
    const Picture p = Frame();
    // A single row flips to H - 1 - y, unlike the half-open ranges in LitIn: y = 150 is row 49.
    auto lit = [&](int x, int y) { return Lit(p.At(x, H - 1 - y)); };  // bottom-up
    // The circle: its middle, not its rect's corners.
    EXPECT_TRUE(lit(50, 150));
    // Two pixels in from the corner of the rect, about 54 from the centre, while the circle's
    // radius is 40.
    EXPECT_FALSE(lit(12, 112));
    EXPECT_FALSE(lit(87, 187));
    // The panel: the middle and the middle of each edge, but rounded corners.
    EXPECT_TRUE(lit(150, 150));
    EXPECT_TRUE(lit(106, 150));
    EXPECT_TRUE(lit(150, 122));
    // The very corner pixels of the panel's rect, which runs from (105, 120) to (195, 180).
    EXPECT_FALSE(lit(105, 120));
    EXPECT_FALSE(lit(194, 179));
    // The track, 80 x 40 in the middle of its 80 x 80 rect: nothing in the rect's top or
    // bottom quarter.
    EXPECT_TRUE(lit(100, 50));
    // The track fills y 30 to 70. These two boxes stop two pixels short of it, so soft edges do
    // not count.
    EXPECT_EQ(LitIn(p, 60, 10, 140, 28), 0);
    EXPECT_EQ(LitIn(p, 60, 72, 140, 90), 0);
}

TEST_F(UiPassTest, AnUnknownSpriteIsReportedOnceAndTheRestIsDrawn) {
    std::vector<std::string> errors;
    // The callback refers to the local list, so it has to be removed before the test returns. That
    // is why the reset comes ahead of the ASSERT, which leaves the function when it fails.
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    Image(50, 100, 40, 40).sprite = "no-such-sprite";
    Image(150, 100, 40, 40);
    // The first of two frames with the same bad name; the second must not add another error.
    Frame();
    const Picture p = Frame();
    logging::SetCapture(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no-such-sprite"), std::string::npos);
    EXPECT_EQ(LitIn(p, 30, 80, 70, 120), 0);
    // The good image next to it covers 40 x 40 = 1600 pixels, so nearly the whole of it must be
    // there.
    EXPECT_GT(LitIn(p, 130, 80, 170, 120), 1500);
}

TEST_F(UiPassTest, ARawImageShowsItsColourOverItsRect) {
    auto& raw = Element(100, 100, 40, 40).AddBehaviour<ui::RawImage>();
    raw.color = {0, 0, 1, 1};
    const Picture p = Frame();
    EXPECT_EQ(p.At(100, 100), glm::ivec4(0, 0, 255, 255));
    // The rect's edges fall on whole pixels, 80 to 120, so the count can be exact.
    EXPECT_EQ(p.Count(Lit), 40 * 40);
}

}  // namespace
