// GlRendererTest: the world pass on a real GL context: placement, depth, instancing, culling,
// the bend, uploads, blending, particles, frame clears and shader errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GlContext.h"
#include "Picture.h"
#include "TempFolder.h"
#include "effects/BendScript.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

namespace {

using gltest::GlContext;
using gltest::Green;
using gltest::Picture;
using gltest::Red;

// A unit cube with its faces wound clockwise from outside, as the renderer expects.
render::MeshRef Cube(const std::string& name = "cube") {
    auto mesh = std::make_shared<render::Mesh>(name);
    std::vector<glm::vec3> v, n;
    std::vector<uint32_t> t;
    const glm::vec3 faces[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& f : faces) {
        // An axis at right angles to the face normal: x for the top and bottom, y for the four
        // sides. One fixed axis would be parallel to some faces, and the cross product below would
        // be zero there.
        const glm::vec3 u = std::abs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // u x w gives back f, so walking the corners in the order below winds each of the six
        // faces the same way.
        const glm::vec3 w = glm::cross(f, u);
        // The faces share no vertices, because a corner needs a different normal on each face it
        // touches: 24 vertices and 36 indices in all.
        const uint32_t base = static_cast<uint32_t>(v.size());
        for (glm::vec2 c :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            // For f = (1, 0, 0), u is (0, 1, 0) and w is (0, 0, 1), so the corner (-1, -1) lands
            // at (0.5, -0.5, -0.5).
            v.push_back(f * 0.5f + u * (0.5f * c.x) + w * (0.5f * c.y));
            n.push_back(f);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            t.push_back(base + i);
    }
    // The vertices go in first: normals are checked against their count and indices against their
    // range, so the other order would be refused.
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

// Makes a new material per call, so cubes that share a mesh still have separate materials.
render::MaterialRef Paint(const glm::vec4& colour) {
    auto m = std::make_shared<render::Material>();
    m->color = colour;
    return m;
}

// Builds a small scene, draws it on the context shared by the whole test process and reads the
// pixels back. Places to look at come from projecting world points through the camera's own
// matrices, so the tests need no fixed pixel positions. The renderer and camera pointers are
// filled in SetUp; a skip or a failed assertion there keeps the test body from running, so the
// bodies use both unchecked.
class GlRendererTest : public ::testing::Test {
  protected:
    static constexpr int W = 96, H = 96;
    platform::Engine engine{3};
    std::unique_ptr<gl::GlRenderer> renderer;
    render::Camera* camera = nullptr;
    render::MeshRef cube = Cube();

    void SetUp() override {
        GlContext* ctx = GlContext::Get();
        // A machine without a context skips the test, while a context on which the renderer cannot
        // start fails it.
        if (!ctx) GTEST_SKIP() << GlContext::why();
        std::string error;
        renderer = ctx->NewRenderer(W, H, error);
        ASSERT_TRUE(renderer) << error;
        scene::SceneObject& eye = engine.scene.Create("Camera");
        camera = &eye.AddBehaviour<render::Camera>();
        // Matches the square 96 by 96 picture, so cubes are not stretched.
        camera->aspect = 1.0f;
        // 0.4 x 255 = 102, the blue the tests look for where nothing is drawn. Its red and green
        // are zero, so it adds nothing to those channels.
        camera->clearColor = {0.0f, 0.0f, 0.4f, 1.0f};
    }
    // Without a mesh the cube joins the fixture's common one and is drawn in the same call as the
    // others. A test that tells cubes apart by the number of draw calls passes a mesh of its own.
    scene::SceneObject& AddCube(const glm::vec3& at, const glm::vec4& colour,
                                const render::MeshRef& mesh = nullptr) {
        scene::SceneObject& o = engine.scene.Create("cube");
        o.transform().localPosition = at;
        o.AddBehaviour<render::MeshRenderer>(mesh ? mesh : cube, Paint(colour));
        return o;
    }
    // DrawUI ends the frame. Without it the next DrawCamera would count as a further camera of the
    // same frame and would not clear the picture.
    Picture Frame() {
        renderer->DrawCamera(engine.scene, *camera);
        renderer->DrawUI(engine.scene);
        return Picture::Read(*renderer);
    }
    glm::ivec2 PixelOf(const glm::vec3& world) const {
        return gltest::PixelOf(camera->projectionMatrix() * camera->worldToCameraMatrix(), world, W,
                               H);
    }
};

TEST_F(GlRendererTest, ACubeShowsInItsColourWhereItsCentreProjects) {
    // Up and to the right: a flipped axis would put it elsewhere.
    const glm::vec3 at{1.5f, 1.0f, 8.0f};
    AddCube(at, {1, 0, 0, 1});
    const Picture p = Frame();
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    const glm::ivec2 centre = PixelOf(at);
    EXPECT_GT(centre.x, W / 2);
    // Picture rows count downwards, so a point above the axis has the smaller y.
    EXPECT_LT(centre.y, H / 2);
    EXPECT_TRUE(Red(p.At(centre))) << gltest::Describe(p.At(centre));
    // The mirrored places and the corners show the camera's clear colour.
    for (glm::ivec2 q : {PixelOf({-at.x, at.y, at.z}), PixelOf({at.x, -at.y, at.z}),
                         glm::ivec2(0, 0), glm::ivec2(W - 1, H - 1)})
        EXPECT_EQ(p.At(q), glm::ivec4(0, 0, 102, 255)) << q.x << "," << q.y;
}

TEST_F(GlRendererTest, AnEmissiveMaterialShowsBrighterThanTheSameColourLit) {
    const glm::vec3 plain{-1.5f, 0.0f, 8.0f}, glowing{1.5f, 0.0f, 8.0f};
    AddCube(plain, {0.3f, 0.3f, 0.8f, 1});
    // This cube has a material of its own, so the emission set through it does not reach the plain
    // one.
    AddCube(glowing, {0.3f, 0.3f, 0.8f, 1})
        .GetBehaviour<render::MeshRenderer>()
        ->sharedMaterial()
        ->emission = 1.0f;
    const Picture p = Frame();
    // Blue is the strongest channel of this colour, so the light's effect shows best there.
    const glm::ivec4 a = p.At(PixelOf(plain)), b = p.At(PixelOf(glowing));
    EXPECT_GT(b.z, a.z) << gltest::Describe(a) << " " << gltest::Describe(b);
    // Fully emissive: the colour itself (a touch over), not darkened by the light.
    EXPECT_GE(b.z, static_cast<int>(0.8f * 255.0f) - 2);
}

TEST_F(GlRendererTest, TheNearerCubeHidesTheFartherWhicheverIsDrawnFirst) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        // A scene of its own for each order, so that it holds these two cubes and nothing from the
        // other round.
        platform::Engine fresh{4};
        scene::SceneObject& eye = fresh.scene.Create("Camera");
        render::Camera& cam = eye.AddBehaviour<render::Camera>();
        cam.aspect = 1.0f;
        auto add = [&](float z, const glm::vec4& c) {
            scene::SceneObject& o = fresh.scene.Create("cube");
            o.transform().localPosition = {0, 0, z};
            o.AddBehaviour<render::MeshRenderer>(cube, Paint(c));
        };
        if (nearFirst) add(5.0f, {0, 1, 0, 1});
        add(9.0f, {1, 0, 0, 1});
        if (!nearFirst) add(5.0f, {0, 1, 0, 1});
        renderer->DrawCamera(fresh.scene, cam);
        renderer->DrawUI(fresh.scene);
        const Picture p = Picture::Read(*renderer);
        EXPECT_TRUE(Green(p.At(W / 2, H / 2))) << gltest::Describe(p.At(W / 2, H / 2));
        // The cubes are equally large and both on the axis, so the near one covers the far one
        // completely and no red may be left.
        EXPECT_EQ(p.Count(Red), 0);
    }
}

TEST_F(GlRendererTest, CubesSharingAMeshAreOneDrawCallEachInItsOwnColour) {
    const glm::vec4 colours[5] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
    // The centres are -3, -1.5, 0, 1.5 and 3, which leaves gaps of half a unit between the cubes.
    for (int i = 0; i < 5; ++i)
        AddCube({-3.0f + 1.5f * static_cast<float>(i), 0.0f, 9.0f}, colours[i]);
    const Picture p = Frame();
    // Five materials but one call: the colour has to travel with the instance, not with the call.
    EXPECT_EQ(renderer->drawCalls(), 1);
    for (int i = 0; i < 5; ++i) {
        const glm::ivec4 got = p.At(PixelOf({-3.0f + 1.5f * static_cast<float>(i), 0.0f, 9.0f}));
        const glm::vec4 want = colours[i];
        // Lighting changes the shade, so a channel is checked for being clearly on or clearly off,
        // not for an exact value.
        for (int k = 0; k < 3; ++k) {
            if (want[k] > 0.5f)
                EXPECT_GT(got[k], 120) << "cube " << i << " " << gltest::Describe(got);
            else
                EXPECT_LT(got[k], 40) << "cube " << i << " " << gltest::Describe(got);
        }
    }
    // A second mesh is a second call.
    AddCube({0.0f, 2.0f, 9.0f}, {1, 1, 1, 1}, Cube("other"));
    Frame();
    EXPECT_EQ(renderer->drawCalls(), 2);
}

TEST_F(GlRendererTest, WhatTheCameraCannotSeeIsNotDrawn) {
    AddCube({0, 0, 8}, {1, 0, 0, 1});
    // A separate mesh makes a failure visible. With the common cube mesh, an instance wrongly kept
    // would join the first cube's call and the count would still be 1.
    const render::MeshRef behindMesh = Cube("behind");
    for (const glm::vec3& at :
         {glm::vec3(0, 0, -8), glm::vec3(40, 0, 8), glm::vec3(0, -40, 8), glm::vec3(0, 0, 2000)})
        AddCube(at, {0, 1, 0, 1}, behindMesh);
    Frame();
    EXPECT_EQ(renderer->drawCalls(), 1);
}

TEST_F(GlRendererTest, AnInactiveObjectOrDisabledRendererDrawsNothing) {
    // Two separate switches are tested: one turns off the whole object, the other just its
    // renderer.
    AddCube({0, 0, 8}, {1, 0, 0, 1}).SetActive(false);
    AddCube({1, 0, 8}, {1, 0, 0, 1}).GetBehaviour<render::MeshRenderer>()->SetEnabled(false);
    const Picture p = Frame();
    EXPECT_EQ(p.Count(Red), 0);
    EXPECT_EQ(renderer->drawCalls(), 0);
}

TEST_F(GlRendererTest, ChildrenAreDrawnUnderTheirParentsTransform) {
    scene::SceneObject& parent = engine.scene.Create("parent");
    parent.transform().localPosition = {2.0f, 0.0f, 8.0f};
    scene::SceneObject& child = engine.scene.Create("child", &parent);
    child.transform().localPosition = {0.0f, 1.5f, 0.0f};
    child.AddBehaviour<render::MeshRenderer>(cube, Paint({1, 0, 0, 1}));
    const Picture p = Frame();
    // The child's offset adds to its parent's position: (2, 0, 8) + (0, 1.5, 0) = (2, 1.5, 8). The
    // second point leaves out the parent's x.
    EXPECT_TRUE(Red(p.At(PixelOf({2.0f, 1.5f, 8.0f}))));
    EXPECT_FALSE(Red(p.At(PixelOf({0.0f, 1.5f, 8.0f}))));
}

TEST_F(GlRendererTest, AMirroredObjectShowsItsOutsideFacesLikeTheUnmirroredOne) {
    scene::SceneObject& o = AddCube({0, 0, 6}, {1, 0, 0, 1});
    o.transform().SetLocalEulerAngles({20.0f, 30.0f, 0.0f});
    const glm::ivec4 plain = Frame().At(W / 2, H / 2);
    // A negative scale on one axis turns clockwise triangles anticlockwise. The renderer has to
    // allow for that, or it would drop the outside faces and show the inside ones.
    o.transform().localScale = {-1.0f, 1.0f, 1.0f};
    // A cube mirrored along its own axis fills the same space, so the middle pixel hits the same
    // spot and a change of shade can come from the wrong faces alone.
    const glm::ivec4 mirrored = Frame().At(W / 2, H / 2);
    // The same faces lit the same way; the inside faces would be lit differently.
    EXPECT_NEAR(mirrored.x, plain.x, 3) << gltest::Describe(mirrored) << gltest::Describe(plain);
    EXPECT_TRUE(Red(mirrored));
}

// Adds the shader globals that bend the world. Geometry deeper than the spread of 5 moves by the
// bend amount times the square of the depth beyond it; nearer geometry stays. The camera matrices
// are copied when Bend is called, so the camera has to be in place first.
class BendTest : public GlRendererTest {
  protected:
    void Bend(float x, float y) {
        render::ShaderGlobals& g = engine.shaderGlobals;
        g.SetGlobalFloat("_HORIZON", 0.0f);
        g.SetGlobalFloat("_SPREAD", 5.0f);
        g.SetGlobalFloat("_BEND_X", x);
        g.SetGlobalFloat("_BEND_Y", y);
        g.SetGlobalMatrix("_Camera2World", camera->cameraToWorldMatrix());
        g.SetGlobalMatrix("_World2Camera", camera->worldToCameraMatrix());
    }
};

TEST_F(BendTest, ZeroBendLeavesThePictureExactlyAsUnbent) {
    // A turned camera, so the camera matrices are not the identity.
    camera->transform().SetLocalEulerAngles({5.0f, 10.0f, 20.0f});
    // The cubes stand from z = 6 to z = 31, so the far ones lie well past the spread and would
    // shift visibly under a real bend.
    for (int i = 0; i < 6; ++i)
        AddCube({-2.0f + static_cast<float>(i), 0.5f * static_cast<float>(i % 3) - 0.5f,
                 6.0f + 5.0f * static_cast<float>(i)},
                {0.2f * static_cast<float>(i), 0.8f, 0.3f, 1.0f});
    // Drawn before any global is set, so this is also the picture with absent names read as their
    // defaults.
    const Picture plain = Frame();
    Bend(0.0f, 0.0f);
    EXPECT_EQ(Frame(), plain);
    // Guards the check above: equal pictures would prove nothing if the shader took no notice of
    // the globals.
    Bend(0.01f, 0.0f);
    EXPECT_NE(Frame(), plain);
}

TEST_F(BendTest, BendingMovesFarGeometryAlongTheCamerasAxesAndLeavesNearAlone) {
    // The near cube reaches to depth 4.5, still inside the spread of 5, so no part of it moves.
    const glm::vec3 far{0.0f, 0.0f, 25.0f}, nearBy{0.0f, -1.0f, 4.0f};
    AddCube(far, {1, 0, 0, 1});
    AddCube(nearBy, {0, 1, 0, 1}, Cube("near"));
    // Past the spread by 20: 0.01 x 400 = 4 units to the right.
    Bend(0.01f, 0.0f);
    const Picture p = Frame();
    EXPECT_FALSE(Red(p.At(PixelOf(far))));
    EXPECT_TRUE(Red(p.At(PixelOf(far + glm::vec3(4.0f, 0.0f, 0.0f)))));
    EXPECT_TRUE(Green(p.At(PixelOf(nearBy))));
    // Upwards for the y amount.
    Bend(0.0f, 0.01f);
    const Picture up = Frame();
    // The second Bend call set the x amount back to zero, so the cube moves straight up, with
    // nothing left of the sideways shift.
    EXPECT_TRUE(Red(up.At(PixelOf(far + glm::vec3(0.0f, 4.0f, 0.0f)))));
}

// The renderer culls with the projection BendScript sets before the cull (taller by half, as
// wide), and draws with the normal one it puts back before rendering.
TEST_F(BendTest, CullingUsesTheBendsTallerViewAndDrawsWithTheNormalOne) {
    auto& bend = camera->object().AddBehaviour<BendScript>();
    bend._camera = camera;
    bend.extraCullHeight = 0.5f;  // culling: 90 degrees high, drawing: 60
    // 30 ahead the normal view reaches 17.3 below the axis and the culling one 30; both reach
    // 17.3 to the sides.
    const glm::vec3 below{0.0f, -22.0f, 30.0f}, farBelow{0.0f, -40.0f, 30.0f},
        aside{-25.0f, 0.0f, 30.0f};
    // Three different meshes cannot share a call, so the number of draw calls is the number of
    // cubes that survive culling.
    AddCube(below, {1, 0, 0, 1}, Cube("below"));
    AddCube(farBelow, {0, 1, 0, 1}, Cube("far below"));
    AddCube(aside, {0, 1, 0, 1}, Cube("aside"));
    auto frame = [this] {
        // The whole phase runs here instead of the fixture's Frame(), because the projection is
        // swapped in the camera hooks and those are called by RenderFrame.
        render::RenderFrame(engine.scene, engine.cameras, renderer.get());
        return Picture::Read(*renderer);
    };
    // Unbent: only the cube inside the taller view is drawn (off the picture, for nothing).
    Picture p = frame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    EXPECT_EQ(p.Count(Red), 0);
    EXPECT_FALSE(camera->hasCustomProjection()) << "the picture is drawn with the normal view";
    // Bent up by 0.035 x 25^2 = 21.9: the cube below comes into the picture; the other two stay
    // culled (the culling view is taller, never wider).
    Bend(0.0f, 0.035f);
    // The cube ends up at -22 + 21.9, almost on the axis, although culling still judges it by its
    // unbent place.
    p = frame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    // The clear colour and the other two cubes have no red, so a pixel with this much can come
    // from the cube below alone.
    EXPECT_GT(p.Count([](const glm::ivec4& c) { return c.x > 40; }), 0);
    // Without the bend's taller culling the same cube is culled.
    camera->object().GetBehaviour<BendScript>()->SetEnabled(false);
    frame();
    // Unbent, the cube lies 22 below the axis, outside the 17.3 of the normal view, and that is
    // what culling now goes by.
    EXPECT_EQ(renderer->drawCalls(), 0);
}

TEST_F(GlRendererTest, AChangedMeshIsUploadedAgain) {
    auto mesh = Cube("moving");
    AddCube({0, 0, 8}, {1, 0, 0, 1}, mesh);
    // The first frame uploads the mesh. Later rounds change the same mesh object, so a renderer
    // that went by identity alone would keep drawing the old shape.
    EXPECT_TRUE(Red(Frame().At(PixelOf({0, 0, 8}))));
    for (bool dynamic : {false, true}) {
        if (dynamic) mesh->MarkDynamic();
        std::vector<glm::vec3> moved = mesh->vertices();
        const float dx = dynamic ? -2.0f : 2.0f;  // right, then back and left
        for (glm::vec3& v : moved)
            v.x += dx;
        // The count stays at 24, so the normals and triangles are kept and need not be set again.
        mesh->SetVertices(std::move(moved));
        const Picture p = Frame();
        // The shifts add up on one mesh: 0 + 2 = 2 in the first round, then 2 - 2 = 0 in the
        // dynamic one.
        const float x = dynamic ? 0.0f : 2.0f;
        EXPECT_TRUE(Red(p.At(PixelOf({x, 0, 8})))) << dynamic;
        EXPECT_FALSE(Red(p.At(PixelOf({dynamic ? 2.0f : 0.0f, 0, 8})))) << dynamic;
    }
}

TEST_F(GlRendererTest, SeeThroughMaterialsBlendWithWhatIsBehind) {
    AddCube({0, 0, 10}, {1, 0, 0, 1});
    AddCube({0, 0, 5}, {0, 1, 0, 0.5f});
    const glm::ivec4 c = Frame().At(W / 2, H / 2);
    // Both show: green over red, neither wins outright.
    EXPECT_GT(c.x, 50);
    EXPECT_GT(c.y, 50);
    // The red cube is opaque and hides the blue background. If the green were blended straight
    // onto the clear colour, about half of 102 would remain, which is over the limit.
    EXPECT_LT(c.z, 40);
}

TEST_F(GlRendererTest, ParticlesShowWhereTheyAre) {
    scene::SceneObject& o = engine.scene.Create("sparks");
    o.transform().localPosition = {1.0f, 1.0f, 6.0f};
    auto& fx = o.AddBehaviour<render::ParticleEffect>();
    // Without speed the particles stay at the object, so the place to look is known exactly.
    fx.startSpeed = 0.0f;
    fx.startSize = 1.0f;
    fx.startColor = {1, 1, 0, 1};
    // Emits at once without Play, and no engine frame is run, so the particles are drawn as they
    // were born.
    fx.Emit(3);
    ASSERT_EQ(fx.particles().size(), 3u);
    const Picture p = Frame();
    const glm::ivec4 c = p.At(PixelOf({1.0f, 1.0f, 6.0f}));
    EXPECT_GT(c.x, 150) << gltest::Describe(c);
    EXPECT_GT(c.y, 150) << gltest::Describe(c);
    // All three particles go out in one call.
    EXPECT_EQ(renderer->drawCalls(), 1);
    EXPECT_EQ(p.At(PixelOf({-1.0f, 1.0f, 6.0f})), glm::ivec4(0, 0, 102, 255));
}

TEST_F(GlRendererTest, TheFirstCameraClearsAndAFrameWithoutCamerasIsBlack) {
    AddCube({0, 0, 8}, {1, 0, 0, 1});
    Frame();
    // A second camera in the same frame keeps the first one's picture where it draws nothing.
    scene::SceneObject& other = engine.scene.Create("Camera 2");
    // This camera stands past the cube and looks away from it, so it adds nothing of its own. Had
    // it cleared the picture, its white would cover everything.
    other.transform().localPosition = {0, 0, 100};
    render::Camera& second = other.AddBehaviour<render::Camera>();
    second.aspect = 1.0f;
    second.clearColor = {1, 1, 1, 1};
    // Two cameras before a single DrawUI make one frame, and the first of them decides the clear
    // colour.
    renderer->DrawCamera(engine.scene, *camera);
    renderer->DrawCamera(engine.scene, second);
    renderer->DrawUI(engine.scene);
    const Picture both = Picture::Read(*renderer);
    EXPECT_TRUE(Red(both.At(W / 2, H / 2)));
    EXPECT_EQ(both.At(0, 0), glm::ivec4(0, 0, 102, 255));
    // No camera was drawn since the last DrawUI, so this frame has to clear to black itself and
    // not leave the old picture standing.
    renderer->DrawUI(engine.scene);
    EXPECT_EQ(Picture::Read(*renderer).At(W / 2, H / 2), glm::ivec4(0, 0, 0, 255));
}

// Init with shaders that are missing or do not compile.
TEST(GlRendererInitTest, AShaderThatCannotBeBuiltIsNamedWithTheCompilersWords) {
    GlContext* ctx = GlContext::Get();
    if (!ctx) GTEST_SKIP() << GlContext::why();
    const testing_support::TempFolder folder("octaroll-shaders");
    const std::filesystem::path dir = folder / "shaders";
    // The test breaks shaders in a copy of the folder, so the real ones are not touched.
    std::filesystem::copy(ctx->Settings().shaderDir, dir);
    struct Case {
        const char* file;
        const char* text;  // nullptr: the file is removed
        const char* want;
    };
    for (const Case& c :
         {Case{"world.frag", nullptr, "world.frag: cannot read"},
          Case{"world.frag", "void main() { undefinedThing = 1.0; }", "world.frag: "},
          Case{"ui.vert", "void main() { gl_Position = vec4(1.0) +; }", "ui.vert: "}}) {
        SCOPED_TRACE(c.file);
        std::filesystem::copy_file(std::filesystem::path(ctx->Settings().shaderDir) / c.file,
                                   dir / c.file, std::filesystem::copy_options::overwrite_existing);
        // The temporary stream closes at the end of its statement, so the text is in the file
        // before Init reads it.
        if (c.text)
            std::ofstream(dir / c.file) << c.text;
        else
            std::filesystem::remove(dir / c.file);
        gl::GlRenderer r;
        std::string error;
        EXPECT_FALSE(r.Init({dir.string(), ctx->gles()}, error));
        EXPECT_NE(error.find(c.want), std::string::npos) << error;
        // The message has to fit on one line, even when the compiler reports several.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Put it back for the next case.
        std::filesystem::copy_file(std::filesystem::path(ctx->Settings().shaderDir) / c.file,
                                   dir / c.file, std::filesystem::copy_options::overwrite_existing);
    }
    gl::GlRenderer good;
    std::string error;
    // With the files put back the same folder builds, so the failures above came from the altered
    // shaders and not from the copying.
    EXPECT_TRUE(good.Init({dir.string(), ctx->gles()}, error)) << error;
    // Shaders for the other kind of context than the one that is current.
    gl::GlRenderer wrongKind;
    // The flag is turned round, so on a GLES context the renderer is asked for desktop GL and has
    // to name "OpenGL 3.3 core" as what it needed, and the other way about.
    EXPECT_FALSE(wrongKind.Init({dir.string(), !ctx->gles()}, error));
    EXPECT_NE(error.find(ctx->gles() ? "needed OpenGL 3.3 core" : "needed OpenGL ES 3.0"),
              std::string::npos)
        << error;
}

}  // namespace
