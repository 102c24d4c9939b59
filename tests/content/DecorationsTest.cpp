// DecorationsTest: the bend, the backdrop, the surroundings and the viewer camera join the real
// game scene; the viewer camera is there only when asked for, and a scene without the objects the
// decorations hang on gets error lines, not a crash.
#include "content/Decorations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/GameScene.h"
#include "effects/BendScript.h"
#include "effects/InGameViewportCamera.h"
#include "effects/MoveBackAndForth.h"
#include "effects/PositionOscilator.h"
#include "effects/Rotate.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

// One simulated step, a sixtieth of a second, so Frames(60) advances the game by one second and
// Frames(120) by two.
constexpr double kFrame = 1.0 / 60.0;

// Pushes W down in the first frame after it is asked to.
class HoldW : public input::Source {
  public:
    bool press = false;
    void Pump(input::Input& in, double) override {
        if (press) in.PressKey("w");
        press = false;
    }
};

// Each test gets its own engine, and Build is left to the test body because the tests differ in
// whether they want the free camera. Frames then advances the whole game, and Any and All look at
// the result by walking the scene's object list.
class DecorationsTest : public ::testing::Test {
  protected:
    static const content::LevelFile& Levels() {
        // A function-local static, so the level file is read once, on the first call, and shared
        // by the tests of this fixture that build a scene.
        static const content::LevelFile file =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        return file;
    }
    void Build(bool freeCamera) {
        content::SceneOptions options;
        options.freeCamera = freeCamera;
        content::BuildGameScene(engine, Levels(), options);
    }
    // The game keeps part of its state in statics that outlive a test. TearDown runs before the
    // fixture's members are destroyed, so the reset happens while the engine and its scene still
    // exist.
    void TearDown() override { content::ResetGameState(); }
    scene::SceneObject* Any(const std::string& name) {
        // Looks through the full object list with no check for active objects, so a hidden one is
        // found too. The first object with the name wins, and nullptr means there is none. The
        // scene keeps ownership.
        for (const auto& o : engine.scene.objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
    template <class T>
    std::vector<T*> All() {
        // Gathers matching behaviours from the whole scene, several from one object if it has
        // them, so a test can assert an exact count and catch a duplicate.
        std::vector<T*> out;
        for (const auto& o : engine.scene.objects())
            for (T* b : o->GetBehaviours<T>())
                out.push_back(b);
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }

    platform::Engine engine{4};
};

TEST_F(DecorationsTest, ThePlayersCameraBendsTheWorldFromThePlayerAndNoViewerIsBuilt) {
    Build(false);
    EXPECT_TRUE(All<InGameViewportCamera>().empty());
    EXPECT_EQ(Any("Viewport Camera"), nullptr);
    const std::vector<BendScript*> bends = All<BendScript>();
    // Must hold before bends[0] is touched. Exactly one is wanted, since each bend would write the
    // same shader globals.
    ASSERT_EQ(bends.size(), 1u);
    BendScript& bend = *bends[0];
    scene::SceneObject* cameraObject = Any("Main Camera");
    render::Camera* camera = cameraObject->GetBehaviour<render::Camera>();
    EXPECT_EQ(&bend.object(), cameraObject);
    EXPECT_EQ(bend._camera, camera);
    EXPECT_EQ(bend.bendPoint, Any("Player"));
    EXPECT_TRUE(camera->isActiveAndEnabled());
    EXPECT_EQ(render::Camera::Main(engine.scene), camera);
    // A usable widening, and a bend that starts straight.
    EXPECT_GT(bend.extraCullHeight, 0.0f);
    // The widened angle has to stay below 180 degrees, or no perspective projection exists for it.
    // With a field of view of 60 and an extra height of 0.5, for example, the culling angle is 60
    // * 1.5 = 90.
    EXPECT_LT(camera->fieldOfView * (bend.extraCullHeight + 1.0f), 180.0f);
    EXPECT_GT(bend.spread, 0.0f);
    EXPECT_EQ(bend.bendAmount_X, 0.0f);
    EXPECT_EQ(bend.bendAmount_Y, 0.0f);

    Frames(120);  // the player travels under the main menu
    // Read after the frames have run, so it is the position that the last published horizon has to
    // match.
    const float playerZ = Any("Player")->transform().position().z;
    ASSERT_GT(playerZ, 5.0f);
    EXPECT_FLOAT_EQ(engine.shaderGlobals.GetGlobalFloat("_HORIZON"), playerZ + bend.horizonOffset);
    EXPECT_FLOAT_EQ(engine.shaderGlobals.GetGlobalFloat("_SPREAD"), bend.spread);
    // Element [1][1] is the vertical scale of a projection, which depends on the field of view. If
    // the two were equal, culling would not be widened, and objects that the bend lifts into view
    // could be dropped.
    EXPECT_NE(camera->cullingProjectionMatrix()[1][1], camera->projectionMatrix()[1][1]);
}

TEST_F(DecorationsTest, TheBackdropTurnsAndWobblesBehindTheMainMenuCharacterAndHidesWithIt) {
    Build(false);
    scene::SceneObject* character = Any("MainMenuCharacter");
    scene::SceneObject* backdrop = Any("Main Menu Backdrop");
    ASSERT_NE(backdrop, nullptr);
    // Being a child of the character is what makes the backdrop disappear with it at the end of
    // this test.
    EXPECT_EQ(backdrop->parent(), character);
    // Takes its own copy of the child list, so the same shapes, in the same order, can be compared
    // after the frames and after the run starts.
    std::vector<scene::SceneObject*> shapes(backdrop->children());
    ASSERT_GE(shapes.size(), 3u);
    std::vector<glm::vec3> before;
    for (scene::SceneObject* s : shapes) {
        EXPECT_NE(s->GetBehaviour<render::MeshRenderer>(), nullptr) << s->name;
        EXPECT_NE(s->GetBehaviour<PositionOscilator>(), nullptr) << s->name;
        // Behind the character, as the camera looks.
        EXPECT_GT(s->transform().position().z, character->transform().position().z) << s->name;
        // Local positions leave out any movement of the parents, so the later comparison measures
        // only the wobble of the shape itself.
        before.push_back(s->transform().localPosition);
    }
    Frames(30);
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_GT(glm::length(shapes[i]->transform().localPosition - before[i]), 1e-3f)
            << shapes[i]->name << " did not move";
    // A run hides the character, and the backdrop with it.
    EventManager* flow = engine.scene.FindBehaviour<EventManager>("EventManager");
    ASSERT_NE(flow, nullptr);
    flow->StartGame(false);
    Frames(2);
    // Asks for the state within the hierarchy because the shapes are hidden through their ancestor
    // and need not be switched off themselves.
    for (scene::SceneObject* s : shapes)
        EXPECT_FALSE(s->activeInHierarchy()) << s->name;
}

TEST_F(DecorationsTest, TheSurroundingsStayOutsideTheWallsAndAheadOfThePlayer) {
    Build(false);
    scene::SceneObject* root = Any("Surroundings");
    ASSERT_NE(root, nullptr);
    // Shapes sit two levels below the root, each under a carrier object, and the loops below
    // follow that layout. A shape placed directly under the root would not be collected.
    std::vector<render::MeshRenderer*> shapes;
    for (scene::SceneObject* carrier : root->children())
        for (scene::SceneObject* s : carrier->children()) {
            shapes.push_back(s->GetBehaviour<render::MeshRenderer>());
            EXPECT_NE(s->GetBehaviour<MoveBackAndForth>(), nullptr) << s->name;
            EXPECT_NE(s->GetBehaviour<Rotate>(), nullptr) << s->name;
        }
    ASSERT_GE(shapes.size(), 10u);
    scene::SceneObject* player = Any("Player");
    // Long enough for the player to pass every shape at least once.
    for (int second = 0; second < 20; ++second) {
        // Sixty frames per round make the checks run once for each simulated second, twenty times
        // in all.
        Frames(60);
        const float z = player->transform().position().z;
        int ahead = 0;
        for (render::MeshRenderer* r : shapes) {
            const render::Bounds b = r->worldBounds();
            // The box's nearest point to the tunnel's axis; the walls' outer corners are at 2.7.
            const glm::vec2 nearest(std::clamp(0.0f, b.min().x, b.max().x),
                                    std::clamp(0.0f, b.min().y, b.max().y));
            // Clamping zero into the box's range on each axis gives its point closest to the axis.
            // A box with x from 3 to 5 and y from -1 to 2 gives (3, 0), at distance 3, and passes.
            // A box that surrounds the axis gives (0, 0) and fails.
            ASSERT_GT(glm::length(nearest), 2.7f)
                << r->object().name << " at second " << second << " reaches into the tunnel";
            // A shape may trail the player by less than 15 units. As the player covers more than
            // 200, shapes that were never brought forward again would fail here.
            ASSERT_GT(b.center.z, z - 15.0f) << r->object().name << " left behind";
            if (b.center.z > z + 45.0f) ++ahead;  // past the tunnel's far end
        }
        // Checked each second, so the view past the tunnel's end may not run empty even for a
        // while between two moves of the shapes.
        EXPECT_GE(ahead, 5) << "second " << second;
    }
    // Shows that the loop tested something: with a player standing still, the checks above could
    // pass without any shape being passed.
    EXPECT_GT(player->transform().position().z, 200.0f);
}

TEST_F(DecorationsTest, TheFreeCameraTakesOverThePictureAndFliesUnderTheKeys) {
    HoldW keys;
    engine.inputSource = &keys;
    Build(true);
    scene::SceneObject* viewer = Any("Viewport Camera");
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(All<InGameViewportCamera>().size(), 1u);
    EXPECT_NE(viewer->GetBehaviour<InGameViewportCamera>(), nullptr);
    render::Camera* own = viewer->GetBehaviour<render::Camera>();
    render::Camera* players = Any("Main Camera")->GetBehaviour<render::Camera>();
    EXPECT_EQ(render::Camera::Main(engine.scene), own);
    // Two enabled cameras would compete for the picture, so the player's own must be off once the
    // viewer takes over.
    EXPECT_FALSE(players->enabled());
    EXPECT_EQ(own->fieldOfView, players->fieldOfView);
    // The viewer starts with the lens and the place of the player's camera, so the switch itself
    // does not make the picture jump.
    EXPECT_LT(glm::length(viewer->transform().position() - players->transform().position()), 1e-5f);
    // The bend works for the picture that is drawn.
    const std::vector<BendScript*> bends = All<BendScript>();
    ASSERT_EQ(bends.size(), 1u);
    EXPECT_EQ(bends[0]->_camera, own);

    // One frame without the key comes first, so the start pose is taken after whatever the first
    // frame does to the viewer.
    Frames(1);
    const glm::vec3 start = viewer->transform().position();
    const glm::vec3 forward = viewer->transform().forward();
    keys.press = true;
    Frames(10);
    // A single key press followed by ten frames must carry the viewer 2 units straight along its
    // view direction, an average of 0.2 per frame.
    EXPECT_LT(glm::length(viewer->transform().position() - (start + forward * 2.0f)), 1e-4f);
    EXPECT_TRUE(engine.shaderGlobals.GetGlobalMatrix("_World2Camera") ==
                own->worldToCameraMatrix());
    // The key source is a local of this test while the engine belongs to the fixture and lives
    // longer, so the engine must let go of it here.
    engine.inputSource = nullptr;
}

TEST_F(DecorationsTest, AnEmptySceneGetsOneLinePerMissingObjectAndNoCrash) {
    std::vector<std::string> errors;
    // The line arrives as a view, so it is copied into a string to be read after the call. Other
    // levels are ignored.
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    content::BuildDecorations(engine, false);
    // The frames run while the capture is still on, so the count of three below also proves that
    // nothing repeats its complaint every frame.
    Frames(3);
    // Ends the capture before the assertions, because a failing ASSERT leaves the function and the
    // lambda refers to the local vector.
    logging::SetCapture(nullptr);
    ASSERT_EQ(errors.size(), 3u);
    for (const char* name : {"\"Player\"", "\"Main Camera\"", "\"MainMenuCharacter\""})
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            // The searched names include their quotation marks, so "Player" is not matched by a
            // longer name that merely contains it.
            return e.find(name) != e.npos;
        })) << name;
    EXPECT_TRUE(All<BendScript>().empty());
}

}  // namespace
