// RenderTargetsTest: cameras that draw into a texture and the UI that shows it: what lands where,
// what stays see-through, layers a camera leaves out, samples at the edges.
#include <gtest/gtest.h>

#include <set>

#include "GlContext.h"
#include "Picture.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Rect.h"

namespace {

using gltest::GlContext;
using gltest::Green;
using gltest::Picture;
using gltest::Red;

class RenderTargetsTest : public ::testing::Test {
  protected:
    static constexpr int W = 128, H = 128;
    static constexpr int T = 64;  // the texture's side, shown one texel a pixel
    platform::Engine engine{3};
    std::unique_ptr<gl::GlRenderer> renderer;
    render::Camera* screen = nullptr;
    render::Camera* card = nullptr;
    render::RenderTextureRef picture = std::make_shared<render::RenderTexture>();
    ui::RawImage* view = nullptr;

    void SetUp() override {
        GlContext* ctx = GlContext::Get();
        if (!ctx) GTEST_SKIP() << GlContext::why();
        std::string error;
        renderer = ctx->NewRenderer(W, H, error);
        ASSERT_TRUE(renderer) << error;
        screen = &engine.scene.Create("Screen Camera").AddBehaviour<render::Camera>();
        screen->aspect = 1.0f;
        screen->clearColor = {0.0f, 0.0f, 0.4f, 1.0f};

        picture->name = "card";
        picture->width = picture->height = T;
        scene::SceneObject& eye = engine.scene.Create("Card Camera");
        eye.transform().localPosition = {0.0f, 0.0f, -100.0f};
        card = &eye.AddBehaviour<render::Camera>();
        card->aspect = 1.0f;
        card->fieldOfView = 40.0f;
        card->clearColor = {0.0f, 0.0f, 0.0f, 0.0f};
        card->targetTexture = picture;

        // A green panel with the picture over it, the picture's texels one a pixel, in the
        // top-right quarter of the screen.
        scene::SceneObject& canvas = engine.scene.Create("Canvas");
        canvas.AddBehaviour<ui::Canvas>().referenceResolution = {W, H};
        Element(canvas, {96, 96}, {T, T}).AddBehaviour<ui::Image>().color = {0, 1, 0, 1};
        view = &Element(canvas, {96, 96}, {T, T}).AddBehaviour<ui::RawImage>();
        view->renderTexture = picture;
    }
    scene::SceneObject& Element(scene::SceneObject& canvas, glm::vec2 at, glm::vec2 size) {
        scene::SceneObject& o = engine.scene.Create("element", &canvas);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return o;
    }
    // A red square in front of the card camera, offset in its view.
    scene::SceneObject& Model(glm::vec2 offset, int layer = 0) {
        scene::SceneObject& o = engine.scene.Create("model");
        o.transform().localPosition = {offset.x, offset.y, -96.0f};
        o.SetLayer(layer);
        o.AddBehaviour<render::MeshRenderer>(gltest::FacingSquare(), Paint({1, 0, 0, 1}));
        return o;
    }
    static render::MaterialRef Paint(const glm::vec4& colour) {
        auto m = std::make_shared<render::Material>();
        m->color = colour;
        m->emission = 1.0f;  // its own colour, whatever the light
        return m;
    }
    Picture Frame() {
        render::RenderFrame(engine.scene, engine.cameras, renderer.get());
        return Picture::Read(*renderer);
    }
    // Pixels of the shown picture (rows top-down on screen).
    template <class Pred>
    int InView(const Picture& p, Pred pred) const {
        return p.Count(W - T, 0, W, T, pred);
    }
};

TEST_F(RenderTargetsTest, TheCardCameraDrawsIntoItsTextureAndTheUiShowsItTheRightWayUp) {
    // Up and to the right in the card camera's view.
    Model({0.7f, 0.7f});
    const Picture p = Frame();
    // Shown in the image: red in its top-right quarter, green panel through the rest.
    EXPECT_GT(p.Count(W - T / 2, 0, W, T / 2, Red), T * T / 16);
    EXPECT_EQ(p.Count(W - T, T / 2, W - T / 2, T, Red), 0);
    EXPECT_GT(InView(p, Green), T * T / 3);
    // Not on the screen itself: the rest is the screen camera's clear colour.
    EXPECT_EQ(p.Count(0, 0, W - T, H, Red), 0);
    EXPECT_EQ(p.At(10, H - 10), glm::ivec4(0, 0, 102, 255));
}

TEST_F(RenderTargetsTest, APictureNoCameraDrewYetIsSeeThrough) {
    card->SetEnabled(false);
    Model({0.0f, 0.0f});
    const Picture p = Frame();
    EXPECT_EQ(InView(p, Red), 0);
    EXPECT_EQ(InView(p, Green), T * T);
}

TEST_F(RenderTargetsTest, ACameraDrawsOnlyTheLayersOfItsMask) {
    Model({0.0f, 0.0f}, 5);
    struct Case {
        uint32_t mask;
        bool drawn;
    };
    for (const Case c : {Case{0xffffffffu, true}, Case{1u << 5, true}, Case{~(1u << 5), false}}) {
        card->cullingMask = c.mask;
        const Picture p = Frame();
        EXPECT_EQ(InView(p, Red) > 0, c.drawn) << std::hex << c.mask;
    }
}

TEST_F(RenderTargetsTest, EdgesAreSmoothWithSamplesAndHardWithout) {
    // A square turned 30 degrees: its edges cross pixels at a slant.
    Model({0.0f, 0.0f}).transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    auto between = [](const glm::ivec4& c) { return c.x > 40 && c.x < 200 && c.y > 40; };
    picture->antiAliasing = 1;
    EXPECT_EQ(InView(Frame(), between), 0);
    picture->antiAliasing = 4;
    const Picture smooth = Frame();
    const int samples = renderer->SamplesOf(*picture);
    if (samples <= 1) GTEST_SKIP() << "the context offers no multisampled framebuffers";
    // Half red, half green at the edges.
    EXPECT_GT(InView(smooth, between), 40);
}

// Desktop GL resolves the samples with a pass of its own: the pixels are the driver's blit's,
// for a card and for the screen itself, and the edges are smooth (more than two shades).
TEST_F(RenderTargetsTest, TheResolvePassMakesTheSamePixelsAsTheDriversBlit) {
    GlContext* ctx = GlContext::Get();
    if (ctx->gles()) GTEST_SKIP() << "GLES resolves with the driver's blit only";
    Model({0.0f, 0.0f}).transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    picture->antiAliasing = 4;
    auto draw = [&](bool pass) {
        gl::GlSettings settings = ctx->Settings();
        settings.samples = 4;  // the screen too
        settings.resolvePass = pass;
        renderer = std::make_unique<gl::GlRenderer>();
        std::string error;
        EXPECT_TRUE(renderer->Init(settings, error)) << error;
        renderer->SetDrawableSize(W, H);
        return Frame();
    };
    const Picture blit = draw(false);
    const Picture pass = draw(true);
    if (renderer->SamplesOf(*picture) <= 1 || renderer->screenSamples() <= 1)
        GTEST_SKIP() << "the context offers no multisampled framebuffers";
    ASSERT_EQ(pass.width, blit.width);
    ASSERT_EQ(pass.height, blit.height);
    int differing = 0;
    std::set<int> shades;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::ivec4 a = pass.At(x, y), b = blit.At(x, y);
            if (glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec4(1)))) ++differing;
            if (x >= W - T && y < T) shades.insert(a.x);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(shades.size(), 2u) << "no smooth edges in the card";
}

TEST_F(RenderTargetsTest, TheTintDarkensThePicture) {
    Model({0.0f, 0.0f});
    const Picture lit = Frame();
    view->color = {0.3f, 0.3f, 0.3f, 1.0f};
    const Picture dark = Frame();
    const glm::ivec2 centre{W - T / 2, T / 2};
    EXPECT_TRUE(Red(lit.At(centre))) << gltest::Describe(lit.At(centre));
    EXPECT_NEAR(dark.At(centre).x, lit.At(centre).x * 0.3, 3);
}

}  // namespace
