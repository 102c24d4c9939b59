// MenusTest: the crazy switch, the riders' menu, the speed at a run's start, the music across runs
// and the review prompt, on the real scene and through its controls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/UIColorAnimation.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/outside/LocalReview.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "player/ScoreManager.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

using scenario::kFrame;

class MenusTest : public scenario::GameSceneTest {
  protected:
    sound::SoundPlayer& Player(const char* name) {
        return *engine.scene.FindBehaviour<sound::SoundPlayer>(name);
    }
    bool Sounding(const char* name) {
        sound::SoundPlayer& p = Player(name);
        return p.isPlaying() || p.oneShotsPlaying() > 0;
    }
    // Found among all objects: several of these are switched off.
    scene::SceneObject& Object(const std::string& name) {
        for (const auto& o : engine.scene.objects())
            if (o->name == name) return *o;
        ADD_FAILURE() << "no object " << name;
        return *engine.scene.objects().front();
    }
    float KnobX() { return Object("CrazySwitchKnob").transform().localPosition.x; }
    std::string LastEvent() {
        const auto events = static_cast<outside::LocalAnalytics&>(*engine.analytics).Events();
        return events.empty() ? "" : events.back().name;
    }
    // True when every wall of the running tunnel shows its segment's material of the mode.
    bool WallsIn(bool crazy) {
        for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
            for (scene::SceneObject* wall : s->segments) {
                const auto expected = crazy ? s->crazyModeMaterial : s->normalModeMaterial;
                if (wall->GetBehaviour<render::MeshRenderer>()->sharedMaterial() != expected)
                    return false;
            }
        return !TunnelManager::activeTunnelSegments.empty();
    }
    std::vector<UIColorAnimation*> Glows() {
        return engine.scene.FindObjectsOfType<UIColorAnimation>();
    }
    void StrikeAndWaitForTheMenu() {
        ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
        ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    }
};

// ---------------------------------------------------------------------------------------------
// The crazy switch

TEST_F(MenusTest, BelowLevel29TheSwitchIsLockedAndEveryPressIsRefusedAlike) {
    engine.settings->SetInt("Level", 28);
    Click("LevelMenuButton");
    Click("LevelMenuBackButton");  // the menu shown again reads the level: the lock stays
    EXPECT_TRUE(Object("CrazyLockArea").activeSelf());
    for (int press = 0; press < 2; ++press) {  // not busy after a refusal: refused the same way
        Click("CrazySwitch");
        EXPECT_TRUE(Sounding("ErrorSound")) << press;
        Frames(10);
        EXPECT_GT(Object("CrazyLockArea").transform().localScale.x, 1.05f) << press;
        Frames(30);
        EXPECT_FLOAT_EQ(Object("CrazyLockArea").transform().localScale.x, 1.0f) << press;
    }
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 0), 0);
    EXPECT_FLOAT_EQ(KnobX(), -36.983f);
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
}

TEST_F(MenusTest, AtLevel29AFlipGoesCrazyIsBusyForAMomentAndFlipsBack) {
    engine.settings->SetInt("Level", 29);
    Click("LevelMenuButton");
    Click("LevelMenuBackButton");
    EXPECT_FALSE(Object("CrazyLockArea").activeSelf());
    Frames(90);
    const auto& animator = *engine.scene.FindObjectOfType<AnimateTunnelManager>();

    Click("CrazySwitch");
    Frames(15);  // the knob slides over 0.2 s
    EXPECT_FLOAT_EQ(KnobX(), 36.983f);
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 0), 1);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
    EXPECT_TRUE(WallsIn(true));
    EXPECT_FALSE(animator.sequences.empty());
    EXPECT_FALSE(Object("TitleText").activeSelf());
    EXPECT_TRUE(Object("CrazyTitle").activeSelf());
    EXPECT_TRUE(Object("InGameCrazyIcon").activeSelf());
    ASSERT_FALSE(Glows().empty());
    for (UIColorAnimation* g : Glows())
        EXPECT_TRUE(g->seq.has_value()) << g->object().name;
    EXPECT_TRUE(Player("BGMCrazyMode").isPlaying());
    EXPECT_FALSE(Player("BGM").isPlaying());
    EXPECT_EQ(LastEvent(), "crazy_mode_open");

    // Busy: a press within 0.9 s of the flip only sounds the error.
    Frames(20);
    Click("CrazySwitch");
    EXPECT_TRUE(Sounding("ErrorSound"));
    Frames(15);
    EXPECT_FLOAT_EQ(KnobX(), 36.983f);

    Frames(30);  // past 0.9 s since the flip
    Click("CrazySwitch");
    Frames(15);
    EXPECT_FLOAT_EQ(KnobX(), -36.983f);
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 1), 0);
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
    EXPECT_TRUE(WallsIn(false));
    EXPECT_TRUE(animator.sequences.empty());
    // The pieces the animations moved are back where a segment keeps them.
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        for (size_t k = 0; k < s->segments.size(); ++k) {
            const glm::vec3 at = s->segments[k]->transform().localPosition;
            EXPECT_NEAR(glm::distance(at, animator.segmentDefaultPositions[k]), 0.0f, 1e-4f) << k;
        }
    EXPECT_TRUE(Object("TitleText").activeSelf());
    EXPECT_FALSE(Object("InGameCrazyIcon").activeSelf());
    for (UIColorAnimation* g : Glows()) {
        EXPECT_FALSE(g->seq.has_value());
        EXPECT_EQ(g->object().GetBehaviour<ui::Image>()->color, glm::vec4(1.0f));
    }
    EXPECT_TRUE(Player("BGM").isPlaying());
    EXPECT_EQ(LastEvent(), "crazy_mode_close");
}

TEST_F(MenusTest, AStoredCrazyModeShapesTheMenuAndTheRunsMusic) {
    engine.settings->SetInt("Level", 30);
    Click("LevelMenuButton");
    Click("LevelMenuBackButton");
    Frames(90);
    Click("CrazySwitch");
    Frames(60);
    const std::set<std::string> crazyTracks = [this] {
        std::set<std::string> names;
        for (const auto& c : flow().gameInClipsCrazyMode)
            names.insert(c->name());
        return names;
    }();
    Click("PlayButton");
    ASSERT_TRUE(Player("BGMGame").isPlaying());
    EXPECT_TRUE(crazyTracks.count(Player("BGMGame").clip->name())) << "a crazy run's track";
    EXPECT_FALSE(Player("BGMCrazyMode").isPlaying());
    EXPECT_TRUE(Object("InGameCrazyIcon").activeInHierarchy());
}

// ---------------------------------------------------------------------------------------------
// The riders' menu

TEST_F(MenusTest, TheRidersMenuShowsChosenOwnedLockedAndNewlyUnlockedRiders) {
    engine.settings->SetInt("Level", 24);
    engine.settings->SetInt("HasCharacter-2", 1);  // owned earlier
    engine.settings->SetInt("NewCharacterAlert", 1);
    Click("LevelMenuButton");
    Click("LevelMenuBackButton");
    EXPECT_TRUE(Object("NewCharacterBadge").activeSelf());

    Click("CharacterMenuButton");
    EXPECT_EQ(Group("CharacterMenu").alpha, 1.0f);
    const auto shows = [this](const std::string& mark, int id) {
        return Object(mark + std::to_string(id)).activeSelf();
    };
    EXPECT_TRUE(shows("PickedButton", 0));  // the default player is chosen
    for (int id : {1, 2, 3}) {              // owned, or unlocked now
        EXPECT_TRUE(shows("PickButton", id)) << id;
        EXPECT_FALSE(shows("LockedButton", id)) << id;
    }
    EXPECT_TRUE(shows("NewTag", 1));
    EXPECT_FALSE(shows("NewTag", 2));  // owned before: not new
    EXPECT_TRUE(shows("NewTag", 3));
    for (int id : {4, 5, 6}) {
        EXPECT_TRUE(shows("LockedButton", id)) << id;
        EXPECT_FALSE(shows("PickButton", id)) << id;
    }
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-1", 0), 1);
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-3", 0), 1);
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-4", 0), 0);
    EXPECT_EQ(engine.settings->GetInt("NewCharacterAlert", 1), 0);

    Click("PickButton3");
    EXPECT_EQ(engine.settings->GetInt("SelectedCharacterId", 0), 3);
    ASSERT_NE(CharacterManager::activeCharacter, nullptr);
    EXPECT_EQ(CharacterManager::activeCharacter->CharacterId, 3);
    EXPECT_TRUE(Sounding("CharacterPickSound"));
    // A pick closes the menu on the main menu, whose badge is gone: the riders were seen.
    EXPECT_EQ(Group("CharacterMenu").alpha, 0.0f);
    EXPECT_FALSE(Object("NewCharacterBadge").activeSelf());

    // Opened again: owned now, none is new, the pick is chosen.
    Click("CharacterMenuButton");
    EXPECT_TRUE(shows("PickedButton", 3));
    EXPECT_TRUE(shows("PickButton", 0));
    for (int id : {1, 2, 3})
        EXPECT_FALSE(shows("NewTag", id)) << id;
}

// The screen box (pixels, origin bottom-left) of every vertex drawn under object, seen through
// camera on a screen of that size, bent as the world's shader bends it.
ui::Box ScreenBoxOf(platform::Engine& engine, const render::Camera& camera,
                    scene::SceneObject& object, glm::vec2 screen) {
    const render::ShaderGlobals& g = engine.shaderGlobals;
    const float from = g.GetGlobalFloat("_HORIZON") + g.GetGlobalFloat("_SPREAD");
    const glm::vec3 bend = glm::mat3(g.GetGlobalMatrix("_Camera2World")) *
                           glm::vec3(g.GetGlobalFloat("_BEND_X"), g.GetGlobalFloat("_BEND_Y"), 0);
    const glm::mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    ui::Box box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    std::vector<scene::SceneObject*> todo{&object};
    while (!todo.empty()) {
        scene::SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        for (scene::SceneObject* c : o->children())
            todo.push_back(c);
        auto* r = o->GetBehaviour<render::MeshRenderer>();
        if (!r || !r->enabled() || !r->mesh) continue;
        const glm::mat4 m = o->transform().localToWorldMatrix();
        for (const glm::vec3& v : r->mesh->vertices()) {
            glm::vec3 w = glm::vec3(m * glm::vec4(v, 1.0f));
            const float past = std::max(w.z - from, 0.0f);
            w += bend * past * past;
            const glm::vec4 clip = vp * glm::vec4(w, 1.0f);
            const glm::vec2 p = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
    }
    return box;
}

TEST_F(MenusTest, TheMainMenuRiderStaysBetweenTheLevelLineAndPlayAtEveryWindowShape) {
    // Portrait, landscape, square, a tall phone, a wide monitor.
    const glm::vec2 shapes[] = {{540, 960}, {1280, 720}, {400, 400}, {360, 800}, {2560, 1080}};
    scene::SceneObject& rider = Object("MainMenuCharacter");
    scene::SceneObject& line = Object("Current Level Text");
    scene::SceneObject& play = Object("PlayButton");
    render::Camera& camera = *render::Camera::Main(engine.scene);
    // Through two passes of the rider's show and its backdrop's wobble.
    for (int frame = 0; frame < 16 * 60; frame += 20) {
        Frames(20);
        for (const glm::vec2 screen : shapes) {
            camera.aspect = screen.x / screen.y;
            const ui::Box drawn = ScreenBoxOf(engine, camera, rider, screen);
            const ui::Box text = ui::Canvas::Of(line)->ScreenRect(line, screen);
            ASSERT_LT(drawn.max.y, text.min.y)
                << "at " << screen.x << "x" << screen.y << ", frame " << frame
                << ": the rider reaches " << screen.y - drawn.max.y << " px from the top, the line "
                << screen.y - text.min.y;
            const ui::Box button = ui::Canvas::Of(play)->ScreenRect(play, screen);
            ASSERT_GT(drawn.min.y, button.max.y)
                << "at " << screen.x << "x" << screen.y << ", frame " << frame
                << ": the rider comes down to " << screen.y - drawn.min.y << " px from the top, "
                << "PLAY starts at " << screen.y - button.max.y;
        }
    }
}

// The camera drawing the picture a card's view shows, or null when none (or more than one) does.
render::Camera* CameraOf(platform::Engine& engine, const ui::RawImage& view) {
    render::Camera* found = nullptr;
    for (render::Camera* c : engine.cameras.all()) {
        if (c->targetTexture != view.renderTexture) continue;
        if (found) return nullptr;
        found = c;
    }
    return found;
}

// Every vertex of every renderer camera can draw that lies under object, in its normalised
// screen coordinates (x and y within [-1, 1] on the picture).
std::vector<glm::vec2> SeenPoints(const render::Camera& camera, scene::SceneObject& object) {
    std::vector<glm::vec2> points;
    const glm::mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    std::vector<scene::SceneObject*> todo{&object};
    while (!todo.empty()) {
        scene::SceneObject* o = todo.back();
        todo.pop_back();
        for (scene::SceneObject* c : o->children())
            todo.push_back(c);
        auto* r = o->GetBehaviour<render::MeshRenderer>();
        if (!r || !r->mesh || !camera.Draws(o->layer())) continue;
        const glm::mat4 m = vp * o->transform().localToWorldMatrix();
        for (const glm::vec3& v : r->mesh->vertices()) {
            const glm::vec4 clip = m * glm::vec4(v, 1.0f);
            points.push_back(clip.w > 0.0f ? glm::vec2(clip) / clip.w : glm::vec2(1e9f));
        }
    }
    return points;
}

TEST_F(MenusTest, EachRidersCardShowsItsOwnRiderWholeAndTurningAndLockedOnesDark) {
    engine.settings->SetInt("Level", 24);
    Click("CharacterMenuButton");
    std::vector<glm::vec3> turns;
    for (int id = 0; id <= 6; ++id) {
        SCOPED_TRACE("rider " + std::to_string(id));
        const std::string n = std::to_string(id);
        auto* view = Object("CharacterView" + n).GetBehaviour<ui::RawImage>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->renderTexture, nullptr);
        render::Camera* camera = CameraOf(engine, *view);
        ASSERT_NE(camera, nullptr) << "one camera draws the card's picture";
        // The card's model wears its rider's paint (the default player's for the first).
        scene::SceneObject& model = Object("CharacterCardModel" + n);
        const std::string rider = id == 0 ? "Default Player" : "Character" + n;
        const auto paint = [this](scene::SceneObject& o) {
            auto* r = o.GetBehaviourInChildren<render::MeshRenderer>(true);
            return r ? r->sharedMaterial()->color : glm::vec4(-1.0f);
        };
        EXPECT_EQ(paint(model), paint(Object(rider)));
        // Locked riders are shown dark, the others in their own colours.
        const bool locked = id >= 4;
        EXPECT_EQ(view->color.x < 0.5f, locked) << view->color.x;
        // Only the riders' card layer, and nothing of the tunnel or the other cards.
        EXPECT_EQ(camera->cullingMask, 1u << content::kRiderCardLayer);
        for (int other = 0; other <= 6; ++other) {
            if (other == id) continue;
            for (const glm::vec2& p :
                 SeenPoints(*camera, Object("CharacterCardModel" + std::to_string(other))))
                EXPECT_FALSE(std::abs(p.x) <= 1.0f && std::abs(p.y) <= 1.0f)
                    << "rider " << other << " is seen on card " << id;
        }
        turns.push_back(model.transform().localEulerAngles());
    }
    // Whole in its picture from every side, as it turns.
    for (int step = 0; step < 12; ++step) {
        for (int id = 0; id <= 6; ++id) {
            const std::string n = std::to_string(id);
            render::Camera* camera =
                CameraOf(engine, *Object("CharacterView" + n).GetBehaviour<ui::RawImage>());
            ASSERT_NE(camera, nullptr);
            const std::vector<glm::vec2> points =
                SeenPoints(*camera, Object("CharacterCardModel" + n));
            ASSERT_FALSE(points.empty());
            for (const glm::vec2& p : points)
                ASSERT_TRUE(std::abs(p.x) < 1.0f && std::abs(p.y) < 1.0f)
                    << "rider " << id << " leaves its picture at (" << p.x << ", " << p.y
                    << ") after " << step << " steps";
        }
        Frames(45);  // 30 degrees at the card's pace and more
    }
    for (int id = 0; id <= 6; ++id)
        EXPECT_NE(Object("CharacterCardModel" + std::to_string(id)).transform().localEulerAngles(),
                  turns[static_cast<size_t>(id)])
            << "rider " << id << " turns";

    // Closed, the stages and their cameras rest.
    Click("CharacterMenuBackButton");
    for (int id = 0; id <= 6; ++id)
        EXPECT_FALSE(Object("CharacterCardStage" + std::to_string(id)).activeInHierarchy());
    for (render::Camera* c : engine.cameras.all())
        EXPECT_EQ(c->targetTexture, nullptr) << c->object().name;
}

// ---------------------------------------------------------------------------------------------
// The speed a run starts with

TEST_F(MenusTest, ARunStartsAtTheSpeedOfItsLevelWithTheRidersBonus) {
    struct Case {
        int level;    // 0-based, as the level menu's buttons count from 1
        int rider;    // 0 = the default player
        float speed;  // level < 33: level / 3 + 15, else 25
        float turn;   // speed / 3 + bonus + 10, the bonus rounded half to even
    };
    // Riders' bonuses: 2 -> 0.5 (rounds to 0), 4 -> 1.5 (to 2), 5 -> 2.5 (to 2), 6 -> 3.
    const Case cases[] = {
        {0, 0, 15, 15},  {3, 0, 16, 15},  {30, 0, 25, 18}, {39, 0, 25, 18},
        {30, 2, 25, 18}, {30, 4, 25, 20}, {39, 5, 25, 20}, {39, 6, 25, 21},
    };
    engine.settings->SetInt("Level", 39);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " rider " + std::to_string(c.rider));
        Click("CharacterMenuButton");
        const std::string pick = "PickButton" + std::to_string(c.rider);
        Click(Object(pick).activeSelf() ? pick.c_str() : "CharacterMenuBackButton");
        Frames(60);
        Click("LevelMenuButton");
        Click(("LevelButton" + std::to_string(c.level + 1)).c_str());
        ASSERT_EQ(TunnelManager::currentLevel, c.level);
        Frames(90);
        Click("PlayButton");
        // The run's display fades in before its pause control takes a press.
        ASSERT_TRUE(RunUntil([this] { return Group("In Game UI").interactable; }, 120));
        EXPECT_FLOAT_EQ(player().speed, c.speed);
        EXPECT_FLOAT_EQ(player().rotationSpeed, c.turn);
        EXPECT_EQ(Text("SpeedText"), std::to_string(static_cast<int>(c.speed)));
        // Back to the menu for the next case.
        Click("PauseButton");
        Click("PauseMainMenuButton");
        Frames(120);
    }
}

TEST_F(MenusTest, TheRidersBonusIsDroppedAtTheFirstLevelUp) {
    Click("CharacterMenuButton");
    Click("PickButton1");
    Frames(60);
    CharacterManager::activeCharacter->AdditionalRotationSpeed = 3.0f;
    Click("PlayButton");
    ASSERT_FLOAT_EQ(player().rotationSpeed, 18.0f);
    // The next segment passed completes the level.
    ScoreManager::levelScore = ScoreManager::levelUpRequiredScore - 1.0f;
    ASSERT_TRUE(RunUntil([] { return TunnelManager::currentLevel == 1; }, 60));
    ASSERT_EQ(TunnelManager::currentLevel, 1);
    EXPECT_FLOAT_EQ(player().rotationSpeed, 15.0f);
}

// ---------------------------------------------------------------------------------------------
// Music across runs

TEST_F(MenusTest, EveryRunHasANewTrackAndTheGameOverMenuIsSilent) {
    // Every start of the in-run player, as the frames go by: a new clip, or the same one again.
    std::vector<std::string> starts;
    double lastTime = 0.0;
    const sound::Clip* lastClip = nullptr;
    afterFrame = [&] {
        sound::SoundPlayer& game = Player("BGMGame");
        if (!game.isPlaying()) return;
        if (game.clip.get() != lastClip || game.time() < lastTime)
            starts.push_back(game.clip->name());
        lastClip = game.clip.get();
        lastTime = game.time();
    };
    Click("PlayButton");
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(Player("BGMGame").isPlaying()) << run;
        EXPECT_FALSE(Player("BGM").isPlaying());
        StrikeAndWaitForTheMenu();
        EXPECT_FALSE(Player("BGMGame").isPlaying()) << run;
        EXPECT_FALSE(Player("BGM").isPlaying()) << run;
        EXPECT_FALSE(Player("BGMCrazyMode").isPlaying()) << run;
        Click("RestartButton");
        ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    }
    ASSERT_GE(starts.size(), 5u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NE(starts[i], starts[i - 1]) << i;
    std::set<std::string> normal;
    for (const auto& c : flow().gameInClips)
        normal.insert(c->name());
    for (const std::string& t : starts)
        EXPECT_TRUE(normal.count(t)) << t;
}

// ---------------------------------------------------------------------------------------------
// The flash back to the menu

TEST_F(MenusTest, TheWayBackToTheMenuFlashesOnceAndSkipsItsFlashWhileAnotherRuns) {
    const auto risingFrames = [this] {
        int rising = 0;
        float last = Group("Game Over Flash").alpha;
        for (int i = 0; i < 180; ++i) {
            engine.Frame(kFrame);
            const float a = Group("Game Over Flash").alpha;
            if (a > last) ++rising;
            last = a;
        }
        return rising;
    };
    Click("PlayButton");
    StrikeAndWaitForTheMenu();
    Click("GameOverMainMenuButton");
    const int alone = risingFrames();
    EXPECT_GE(alone, 30);  // fades in over fadeSpeed
    EXPECT_FALSE(EventManager::flashIsActive);
    EXPECT_EQ(Group("Game Over Flash").alpha, 0.0f);

    Click("PlayButton");
    StrikeAndWaitForTheMenu();
    Click("GameOverMainMenuButton");
    // The crazy animator's quick flash is still going when the way back starts its own.
    auto& animator = *engine.scene.FindObjectOfType<AnimateTunnelManager>();
    animator.StartRoutine(animator.Flash());
    EXPECT_LE(risingFrames(), 3);
    EXPECT_FALSE(EventManager::flashIsActive);
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The review prompt

class ReviewPromptTest : public MenusTest {
  protected:
    void SetUp() override {
        engine.review = std::make_unique<outside::LocalReview>(engine.scene);
        MenusTest::SetUp();
    }
};

TEST_F(ReviewPromptTest, ANewBestFromTheFourthRunOnAsksForAReviewOnce) {
    auto& review = static_cast<outside::LocalReview&>(*engine.review);
    Click("PlayButton");
    // Scores by run: a best, a best, a low one, a best, a best. A start asks when it is the
    // fourth or later and the run before it set a best: first the fifth start.
    for (int run = 1; run <= 5; ++run) {
        StrikeAndWaitForTheMenu();
        ScoreManager::score = run == 3 ? 0 : 100 * run;
        Click("RestartButton");
        ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200)) << run;
        ASSERT_EQ(engine.settings->GetInt("PlayCount", 0), run + 1);
        EXPECT_EQ(engine.settings->GetInt("ReviewRequested", 0), run + 1 >= 5 ? 1 : 0) << run;
        if (run + 1 == 5) {  // the rating sheet comes up over the new run; not now
            ASSERT_TRUE(RunUntil([&review] { return review.sheetOpen(); }, 120));
            Click("ReviewCloseButton");
            EXPECT_FALSE(review.sheetOpen());
        }
    }
}

}  // namespace
