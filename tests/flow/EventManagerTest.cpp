// EventManagerTest: the speed rule, the group and text fades, the level-up text and the notices.
#include "flow/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/ClassState.h"
#include "player/PlayerController.h"
#include "tunnel/TunnelManager.h"

namespace {

// 1/16 s frames with a fade time of 0.5 s: every fade step is exactly 1/8.
constexpr double kFrame = 1.0 / 16.0;

// Gives every notice and screen the same starting state: invisible and deaf to input. A fade in
// therefore has the whole way from 0 to 1 to go, and a test can tell whether the fade itself
// switched input on. The scene owns the group; the reference is good for as long as the scene is.
ui::Group& HiddenGroup(scene::Scene& s, const char* name) {
    ui::Group& g = s.Create(name).AddBehaviour<ui::Group>();
    g.alpha = 0.0f;
    g.interactable = g.blocksRaycasts = false;
    return g;
}

// The flow controller with the texts and notices it finds by name, a player controller it was
// handed, and a level-up effect.
struct Rig {
    // The engine owns the scene, and the pointers below lead to behaviours inside it, so they are
    // valid just as long as this rig is.
    platform::Engine engine{5};
    ui::Text* info = nullptr;
    ui::Text* level = nullptr;
    ui::Text* speed = nullptr;
    ui::Group* crazy = nullptr;
    ui::Group* newCharacter = nullptr;
    ui::Group* screen = nullptr;
    render::ParticleEffect* effect = nullptr;
    PlayerController* pc = nullptr;
    EventManager* em = nullptr;

    // The texts and notice groups are created before the EventManager is added, because it looks
    // them up by name. The player controller and the effect are not looked up; they are assigned
    // by hand.
    Rig() {
        scene::Scene& s = engine.scene;
        info = &s.Create("LevelUpInfoText").AddBehaviour<ui::Text>();
        // The odd alpha of 0.7 is a marker: a level-up that shows the crazy-mode notice must leave
        // it at exactly 0.7. The three colour values are compared again after the fades.
        info->color = {0.2f, 0.4f, 0.6f, 0.7f};
        level = &s.Create("LevelText").AddBehaviour<ui::Text>();
        speed = &s.Create("SpeedText").AddBehaviour<ui::Text>();
        crazy = &HiddenGroup(s, "CrazyModeEnableNotification");
        newCharacter = &HiddenGroup(s, "NewCharacterEnableNotification");
        screen = &HiddenGroup(s, "Some Screen");  // not one the controller runs itself
        effect = &s.Create("LevelUpEffect").AddBehaviour<render::ParticleEffect>();
        scene::SceneObject& player = s.Create("Player");
        // The player is switched off before the PlayerController is attached. The tests need it
        // only as a place where LevelUpText writes speed and rotationSpeed.
        player.SetActive(false);
        pc = &player.AddBehaviour<PlayerController>();
        em = &s.Create("GameManager").AddBehaviour<EventManager>();
        em->playerController = pc;
        em->levelUpParticleEffect = effect;
        engine.Frame(kFrame);  // routines started from here on take a frame time of 1/16 s
    }
    // Advances whole frames of 1/16 s, so Steps(8) is half a second while the time scale is 1.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    // Counts all routines of the engine, not one in particular. False therefore also means that no
    // inner fade or delay was left behind by the routine a test started.
    bool Running() const { return engine.routines.runningCount() > 0; }
};

// The rig sits in an optional so that a test looping over cases can throw it away and build a new
// one for each case. Much of the state under test is static and outlives a rig, so it is reset
// along with it.
class EventManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    // The reset after the rig is gone keeps static values such as TunnelManager::currentLevel from
    // reaching the next test.
    void TearDown() override {
        rig.reset();
        ResetGameClassState();
    }
    // The order matters. The old rig goes first, then the static state is cleared, and only then
    // is the new rig built, since building it fills static pointers such as
    // EventManager::levelText. Clearing after emplace would wipe them. References taken from the
    // earlier rig dangle after this call, so callers must use the returned one.
    Rig& Fresh() {
        rig.reset();
        ResetGameClassState();
        return rig.emplace();
    }
    std::optional<Rig> rig;
};

// The speed is 15 plus the whole-number third of the level, held at 25. Level 2 adds 0 and level 3
// adds 1; level 31 adds 10 and gives 25; level 33 would give 26 and is held back.
TEST(EventManagerSpeedRule, ForwardSpeedClimbsEveryThirdLevelUpTo25) {
    const std::pair<int, int> table[] = {{0, 15},  {2, 15},  {3, 16}, {31, 25},
                                         {32, 25}, {33, 25}, {50, 25}};
    for (auto [level, expected] : table)
        EXPECT_EQ(EventManager::ForwardSpeed(level), expected) << "level " << level;
}

// Traced: 25 / 3 is 8 in whole numbers, plus a bonus of 2, plus 10, gives 20. For 16 with a bonus
// of -3 it is 5 - 3 + 10 = 12, so a negative bonus slows the turning.
TEST(EventManagerSpeedRule, TurningRateIsAThirdOfTheSpeedPlusBonusPlusTen) {
    EXPECT_EQ(EventManager::TurningRate(15, 0), 15);
    EXPECT_EQ(EventManager::TurningRate(17, 0), 15);  // whole-number third
    EXPECT_EQ(EventManager::TurningRate(25, 2), 20);
    EXPECT_EQ(EventManager::TurningRate(16, -3), 12);
}

// The halves in the table are exact in a float, so they are true ties: 2.5 goes down to 2 while
// 3.5 goes up to 4. Values off the tie, such as 2.4 and -1.6, go to the nearest whole number.
TEST(EventManagerSpeedRule, RoundHalfEvenSendsHalvesToTheEvenNeighbour) {
    const std::pair<float, int> table[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2},
                                           {2.4f, 2}, {2.6f, 3}, {-1.6f, -2}, {0.0f, 0}};
    for (auto [value, expected] : table)
        EXPECT_EQ(EventManager::RoundHalfEven(value), expected) << "value " << value;
}

TEST_F(EventManagerTest, CreationFindsTheNoticesAndTexts) {
    Rig& r = *rig;
    EXPECT_EQ(r.em->crazyModeAvailableNotification, r.crazy);
    EXPECT_EQ(r.em->newCharacterAlertNotification, r.newCharacter);
    // The three texts are static members, shared by the class, while the two notices belong to the
    // instance. That is why a new rig needs the static state cleared first.
    EXPECT_EQ(EventManager::levelUpInfoText, r.info);
    EXPECT_EQ(EventManager::levelText, r.level);
    EXPECT_EQ(EventManager::speedText, r.speed);
}

TEST_F(EventManagerTest, FadeInTakesFadeSpeedAndAcceptsInputOnlyWhenDone) {
    // Default 0.6 s: ten steps of 1/9.6 reach 1; the first is taken at once.
    Rig& r = *rig;
    // StartRoutine runs the routine up to its first wait, so the first fade step is already taken
    // before any further frame.
    r.em->StartRoutine(r.em->FadeIn(r.screen, 0.0f));
    EXPECT_FLOAT_EQ(r.screen->alpha, 0.0625f / 0.6f);
    // Ten steps of about 0.104 add up to about 1.04. The fade notices that it has passed 1 when it
    // is next resumed, so for one frame the alpha lies above the bound and input is still refused.
    r.Steps(9);
    EXPECT_GT(r.screen->alpha, 1.0f) << "not yet set back to 1";
    EXPECT_FALSE(r.screen->interactable);
    EXPECT_FALSE(r.screen->blocksRaycasts);
    r.Steps(1);
    EXPECT_EQ(r.screen->alpha, 1.0f);
    EXPECT_TRUE(r.screen->interactable);
    EXPECT_TRUE(r.screen->blocksRaycasts);
    EXPECT_FALSE(r.Running());
}

TEST_F(EventManagerTest, FadeInWaitsItsDelayAndReadsTheFadeSpeedAfterIt) {
    Rig& r = *rig;
    r.em->fadeSpeed = 1.0f;
    // Four frames of 1/16 s make up the delay of 0.25 s.
    r.em->StartRoutine(r.em->FadeIn(r.screen, 0.25f));
    r.em->fadeSpeed = 0.5f;  // changed during the delay: this one counts
    r.Steps(3);
    EXPECT_EQ(r.screen->alpha, 0.0f);
    // The frame that ends the delay also takes the first step. The step is 0.0625 / 0.5 = 0.125;
    // with the fade speed of 1.0 set at the start it would have been 0.0625.
    r.Steps(1);
    EXPECT_EQ(r.screen->alpha, 0.125f);
    // Seven more steps of 1/8 reach exactly 1. Input is switched on one frame later, when the
    // routine resumes and finds nothing left to fade.
    r.Steps(7);
    EXPECT_EQ(r.screen->alpha, 1.0f);
    EXPECT_FALSE(r.screen->interactable);
    r.Steps(1);
    EXPECT_TRUE(r.screen->interactable);
    EXPECT_TRUE(r.screen->blocksRaycasts);
}

// With the alpha already at 1 there is no step to take, so input comes on in the very frame that
// ends the delay, not one frame after the last step as in a real fade.
TEST_F(EventManagerTest, FadeInOfAVisibleGroupOnlyMakesItAcceptInputAfterTheDelay) {
    Rig& r = *rig;
    r.screen->alpha = 1.0f;
    r.em->StartRoutine(r.em->FadeIn(r.screen, 0.25f));
    r.Steps(3);
    EXPECT_FALSE(r.screen->interactable);
    r.Steps(1);
    EXPECT_TRUE(r.screen->interactable);
    EXPECT_TRUE(r.screen->blocksRaycasts);
    EXPECT_EQ(r.screen->alpha, 1.0f);
}

TEST_F(EventManagerTest, FadeOutRefusesInputAtOnceThenWaitsAndFades) {
    Rig& r = *rig;
    r.em->fadeSpeed = 0.5f;
    r.screen->alpha = 1.0f;
    r.screen->interactable = r.screen->blocksRaycasts = true;
    r.em->StartRoutine(r.em->FadeOut(r.screen, 0.25f));
    // Checked before any frame has run: a group on its way out must not take a press during its
    // delay, although it still looks fully visible.
    EXPECT_FALSE(r.screen->interactable);
    EXPECT_FALSE(r.screen->blocksRaycasts);
    EXPECT_EQ(r.screen->alpha, 1.0f);
    r.Steps(3);
    EXPECT_EQ(r.screen->alpha, 1.0f) << "still visible during the delay";
    // The fourth frame completes the 0.25 s delay and takes the first step down, 1 - 1/8 = 0.875.
    r.Steps(1);
    EXPECT_EQ(r.screen->alpha, 0.875f);
    r.Steps(7);
    EXPECT_EQ(r.screen->alpha, 0.0f);
    // At alpha 0 the routine is still alive, because it finds out that it is done on its next
    // resume. Code that waits for a fade out therefore goes on one frame after the group has
    // vanished.
    EXPECT_TRUE(r.Running());
    r.Steps(1);
    EXPECT_FALSE(r.Running());
    EXPECT_FALSE(r.screen->interactable);
}

TEST_F(EventManagerTest, GroupFadesLandOnTheBoundButTextFadesOvershoot) {
    // A fade time of 3/32 s makes each 1/16 s step 2/3: the second step passes the bound.
    enum class Kind { GroupIn, GroupOut, TextIn, TextOut, ImageIn };
    struct Case {
        Kind kind;
        float end;
    };
    // Two steps of 2/3 give 4/3 going up from 0 and -1/3 going down from 1. Group fades are set
    // back to 1 or 0 when they end, while text and image fades keep the overshoot, so code reading
    // those alphas must not expect exactly 0 or 1.
    const Case cases[] = {
        {Kind::GroupIn, 1.0f},         {Kind::GroupOut, 0.0f},       {Kind::TextIn, 4.0f / 3.0f},
        {Kind::TextOut, -1.0f / 3.0f}, {Kind::ImageIn, 4.0f / 3.0f},
    };
    constexpr float kFade = 0.09375f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << static_cast<int>(c.kind));
        Rig& r = Fresh();
        // The group fades read this member, while the text and image fades take their time as an
        // argument. Both get the same value, so that one set of expected steps fits all five
        // kinds.
        r.em->fadeSpeed = kFade;
        r.screen->alpha = c.kind == Kind::GroupOut ? 1.0f : 0.0f;
        ui::Image& image = r.engine.scene.Create("Arrow").AddBehaviour<ui::Image>();
        image.color = {0.2f, 0.4f, 0.6f, 0.5f};
        r.info->color.w = 0.5f;  // the text fades start from their own bound, whatever it was
        switch (c.kind) {
            case Kind::GroupIn:
                r.em->StartRoutine(r.em->FadeIn(r.screen, 0.0f));
                break;
            case Kind::GroupOut:
                r.em->StartRoutine(r.em->FadeOut(r.screen, 0.0f));
                break;
            case Kind::TextIn:
                r.em->StartRoutine(r.em->FadeTextToFullAlpha(kFade, r.info));
                break;
            case Kind::TextOut:
                r.em->StartRoutine(r.em->FadeTextToZeroAlpha(kFade, r.info));
                break;
            case Kind::ImageIn:
                r.em->StartRoutine(r.em->FadeImageToFullAlpha(kFade, &image));
                break;
        }
        const bool group = c.kind == Kind::GroupIn || c.kind == Kind::GroupOut;
        // Reads the alpha anew at each call, from whichever object the case fades.
        const auto alpha = [&] {
            if (group) return r.screen->alpha;
            return c.kind == Kind::ImageIn ? image.color.w : r.info->color.w;
        };
        // The step taken inside StartRoutine: 1 - 2/3 = 1/3 on the way out, 0 + 2/3 on the way in.
        // Thirds are not exact in a float, hence the tolerance in the comparisons.
        const float first =
            c.kind == Kind::GroupOut || c.kind == Kind::TextOut ? 1.0f / 3.0f : 2.0f / 3.0f;
        EXPECT_NEAR(alpha(), first, 1e-6f);
        // The first of these frames takes the second step and passes the bound; the second lets
        // the routine end, which is when a group is set back.
        r.Steps(2);
        EXPECT_NEAR(alpha(), c.end, 1e-6f);
        EXPECT_FALSE(r.Running());
        // Two further frames show that the end value stays put once no routine is running.
        r.Steps(2);
        EXPECT_NEAR(alpha(), c.end, 1e-6f);
        // Only the alpha moves.
        const glm::vec4 colour = c.kind == Kind::ImageIn ? image.color : r.info->color;
        EXPECT_EQ(glm::vec3(colour), glm::vec3(0.2f, 0.4f, 0.6f));
    }
}

TEST_F(EventManagerTest, LevelUpTextSetsSpeedsAndTextsAndPicksTextOrCrazyModeNotice) {
    // The notice needs both the current and the stored level to be 29. The rows 28/29 and 29/30
    // break one condition each, and both must give the ordinary text. The speeds follow the speed
    // rule: for level 29 it is 15 + 9 = 24, and the turning rate is 24 / 3 + 10 = 18.
    struct Case {
        int level;
        int storedLevel;
        float speed;
        float rotationSpeed;
        bool crazyNotice;
    };
    // A character with a bonus is active: the level-up ignores it.
    const Case cases[] = {
        {0, 0, 15.0f, 15.0f, false},  {5, 5, 16.0f, 15.0f, false},   {28, 29, 24.0f, 18.0f, false},
        {29, 29, 24.0f, 18.0f, true}, {29, 30, 24.0f, 18.0f, false}, {40, 40, 25.0f, 18.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", stored " << c.storedLevel);
        Rig& r = Fresh();
        Character& model = r.engine.scene.Create("Model").AddBehaviour<Character>();
        // If the bonus were counted, each expected turning rate would be 3 higher, for example 21
        // instead of 18.
        model.AdditionalRotationSpeed = 3.0f;
        CharacterManager::activeCharacter = &model;
        TunnelManager::currentLevel = c.level;
        r.engine.settings->SetInt("Level", c.storedLevel);

        r.em->StartRoutine(r.em->LevelUpText());
        EXPECT_TRUE(r.effect->isPlaying());
        EXPECT_EQ(r.pc->speed, c.speed);
        EXPECT_EQ(r.pc->rotationSpeed, c.rotationSpeed);
        // The level counts from 0 but is shown from 1, so level 29 reads "LEVEL 30".
        const std::string shown = std::to_string(c.level + 1);
        EXPECT_EQ(r.level->text, shown);
        EXPECT_EQ(r.speed->text, std::to_string(static_cast<int>(c.speed)));
        EXPECT_EQ(r.info->text, "LEVEL " + shown);

        if (c.crazyNotice) {
            // 20 frames are 1.25 s, well past the half second the notice waits before it fades in.
            // The text alpha must still be the rig's 0.7, which proves that no text fade touched
            // it.
            r.Steps(20);
            EXPECT_EQ(r.info->color.w, 0.7f) << "no level text";
            EXPECT_GT(r.crazy->alpha, 0.0f);
        } else {
            EXPECT_EQ(r.info->color.w, 1.0f / 32.0f) << "fading in over 2 s";
            // The same 20 frames as in the other branch, so a notice started by mistake would have
            // had time to show.
            r.Steps(20);
            EXPECT_EQ(r.crazy->alpha, 0.0f) << "no notice";
        }
    }
}

TEST_F(EventManagerTest, LevelUpTextFadesInThenOutOverTwoSecondsEach) {
    Rig& r = *rig;
    // A level away from 29, so the text branch is taken and not the notice.
    TunnelManager::currentLevel = 7;
    const routine::Handle levelUp = r.em->StartRoutine(r.em->LevelUpText());
    // A step is 0.0625 / 2 = 1/32. One was taken in StartRoutine and 31 follow, which reaches
    // exactly 1.
    r.Steps(31);
    EXPECT_EQ(r.info->color.w, 1.0f);
    // In this one frame the fade in ends, the fade out sets off from 1 and takes its first step.
    r.Steps(1);
    EXPECT_EQ(r.info->color.w, 31.0f / 32.0f) << "the fade out follows at once";
    r.Steps(31);
    EXPECT_EQ(r.info->color.w, 0.0f);
    EXPECT_TRUE(r.engine.routines.IsRunning(levelUp)) << "it waits for the fade out";
    r.Steps(1);
    EXPECT_FALSE(r.engine.routines.IsRunning(levelUp));
    EXPECT_FALSE(r.Running());
}

// The notice waits 0.5 s, fades in, stays 2.5 s refusing input, fades out: 64 frames here.
void ExpectNoticeTimeline(Rig& r, ui::Group& notice) {
    // Must be called straight after StartRoutine and with a fadeSpeed of 0.5, since the counts
    // below rest on steps of 1/8. The half-second delay is eight frames, so after seven the notice
    // is still hidden.
    r.Steps(7);
    EXPECT_EQ(notice.alpha, 0.0f);
    r.Steps(1);
    EXPECT_EQ(notice.alpha, 0.125f);
    r.Steps(7);
    EXPECT_EQ(notice.alpha, 1.0f);
    r.Steps(1);  // the fade in ends and the fade out begins in the same frame
    EXPECT_EQ(notice.alpha, 1.0f);
    // The end of FadeIn switches input on, and FadeOut switches it off before the frame is over,
    // so a notice that cannot be pressed never blocks the game beneath it.
    EXPECT_FALSE(notice.interactable);
    EXPECT_FALSE(notice.blocksRaycasts);
    // The stay of 2.5 s is 40 frames, counted from the frame in which the fade out began. After 39
    // nothing has moved; the next one takes the first step.
    r.Steps(39);
    EXPECT_EQ(notice.alpha, 1.0f);
    r.Steps(1);
    EXPECT_EQ(notice.alpha, 0.875f);
    // Seven steps bring 0.875 down to 0 and the eighth frame lets the routines end.
    r.Steps(8);
    EXPECT_EQ(notice.alpha, 0.0f);
    EXPECT_FALSE(r.Running());
}

TEST_F(EventManagerTest, CrazyModeNoticeFollowsTheNoticeTimeline) {
    Rig& r = *rig;
    r.em->fadeSpeed = 0.5f;
    TunnelManager::currentLevel = 29;
    r.engine.settings->SetInt("Level", 29);
    r.em->StartRoutine(r.em->LevelUpText());
    ExpectNoticeTimeline(r, *r.crazy);
    EXPECT_EQ(r.newCharacter->alpha, 0.0f);
}

TEST_F(EventManagerTest, NewCharacterNoticeFollowsTheNoticeTimeline) {
    Rig& r = *rig;
    r.em->fadeSpeed = 0.5f;
    // Started directly: unlike the crazy-mode notice, this one needs no level to be set.
    r.em->StartRoutine(r.em->NewCharacterEnabledNotification());
    ExpectNoticeTimeline(r, *r.newCharacter);
    EXPECT_EQ(r.crazy->alpha, 0.0f);
}

TEST_F(EventManagerTest, RoutinesStandStillWhileTheTimeScaleIsZero) {
    // Each starts with one step of 1/16 s, stands still through 100 paused frames, then takes
    // eight more steps.
    struct Case {
        const char* name;
        std::function<routine::Routine(Rig&)> start;
        std::function<float(Rig&)> watched;
        float paused;
        float resumed;
    };
    // Fade steps are 1/8 and level text steps 1/32. After the pause the text goes from 1/32 to
    // 9/32. The notice is still in its delay when paused, so its eight frames use up the half
    // second and end with one step, 0.125. The two group fades need seven steps to their bound and
    // end on the eighth frame.
    const Case cases[] = {
        {"level text", [](Rig& r) { return r.em->LevelUpText(); },
         [](Rig& r) { return r.info->color.w; }, 1.0f / 32.0f, 9.0f / 32.0f},
        {"crazy-mode notice (its delay)",
         [](Rig& r) {
             TunnelManager::currentLevel = 29;
             r.engine.settings->SetInt("Level", 29);
             return r.em->LevelUpText();
         },
         [](Rig& r) { return r.crazy->alpha; }, 0.0f, 0.125f},
        {"fade in", [](Rig& r) { return r.em->FadeIn(r.screen, 0.0f); },
         [](Rig& r) { return r.screen->alpha; }, 0.125f, 1.0f},
        {"fade out",
         [](Rig& r) {
             r.screen->alpha = 1.0f;
             return r.em->FadeOut(r.screen, 0.0f);
         },
         [](Rig& r) { return r.screen->alpha; }, 0.875f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig& r = Fresh();
        r.em->fadeSpeed = 0.5f;
        // Set before the case's start function runs, so that the notice case can replace it with
        // 29.
        TunnelManager::currentLevel = 4;
        r.em->StartRoutine(c.start(r));
        // The scale drops to zero after the routine has started, which is why the first step still
        // has its full length.
        r.engine.clock.timeScale = 0.0f;
        r.Steps(100);
        EXPECT_EQ(c.watched(r), c.paused);
        r.engine.clock.timeScale = 1.0f;
        r.Steps(8);
        EXPECT_EQ(c.watched(r), c.resumed);
    }
}

TEST_F(EventManagerTest, AFadeOfSomethingMissingSaysWhichAndEnds) {
    Rig& r = *rig;
    std::vector<std::string> errors;
    // The capture writes into a local vector, so it has to be removed before this test returns.
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    r.em->StartRoutine(r.em->FadeIn(nullptr, 0.0f));
    r.em->StartRoutine(r.em->FadeOut(nullptr, 0.5f));
    r.em->StartRoutine(r.em->FadeTextToFullAlpha(2.0f, nullptr));
    r.em->StartRoutine(r.em->FadeTextToZeroAlpha(2.0f, nullptr));
    r.em->StartRoutine(r.em->FadeImageToFullAlpha(2.0f, nullptr));
    // FadeOut was asked to wait 0.5 s, which is eight frames. That nothing runs after two shows
    // that a missing target is noticed before the delay and not after it.
    r.Steps(2);
    logging::SetCapture(nullptr);
    EXPECT_FALSE(r.Running());
    // An assertion that stops the test, because the loop below uses the error count as an index
    // into the five names.
    ASSERT_EQ(errors.size(), 5u);
    const char* names[] = {"FadeIn", "FadeOut", "FadeTextToFullAlpha", "FadeTextToZeroAlpha",
                           "FadeImageToFullAlpha"};
    for (size_t i = 0; i < errors.size(); ++i) {
        // The errors come in the order of the calls above. The space after the name makes sure
        // that the whole name was matched.
        EXPECT_NE(errors[i].find(std::string("EventManager.") + names[i] + " "), std::string::npos)
            << errors[i];
        EXPECT_NE(errors[i].find("'GameManager'"), std::string::npos) << errors[i];
    }
}

// Two fades of one group in opposite directions, the second asked while the first still waits
// or runs: the second decides how the group ends, and neither runs on (each would undo the
// other's steps for ever, leaving the screen half-seen and unable to take a press).
TEST_F(EventManagerTest, TheLatestFadeOfAGroupWins) {
    struct Case {
        const char* name;
        bool startVisible;
        bool firstIn;      // the first fade: in or out, with a 0.25 s delay
        int framesBefore;  // frames between the two
        bool endsVisible;
    };
    // The delay of the first fade lasts four frames. After one frame it is still waiting; after
    // six it has taken three steps and stands at 0.375 on the way in or 0.625 on the way out. The
    // rows thus cover replacing a fade both before and after it has begun to move.
    const Case cases[] = {
        {"out while a fade-in waits", true, true, 1, false},
        {"out while a fade-in runs", false, true, 6, false},
        {"in while a fade-out waits", false, false, 1, true},
        {"in while a fade-out runs", true, false, 6, true},
    };
    for (const Case& c : cases) {
        Rig& r = Fresh();
        r.em->fadeSpeed = 0.5f;
        r.screen->alpha = c.startVisible ? 1.0f : 0.0f;
        // Input starts out in agreement with the visibility, as a finished fade would have left
        // it.
        r.screen->interactable = r.screen->blocksRaycasts = c.startVisible;
        r.em->StartRoutine(c.firstIn ? r.em->FadeIn(r.screen, 0.25f)
                                     : r.em->FadeOut(r.screen, 0.25f));
        r.Steps(c.framesBefore);
        // The second fade is the opposite of the first and has no delay, so it takes over inside
        // this call.
        r.em->StartRoutine(c.firstIn ? r.em->FadeOut(r.screen, 0.0f)
                                     : r.em->FadeIn(r.screen, 0.0f));
        r.Steps(32);  // 2 s: four times the fade
        EXPECT_EQ(r.screen->alpha, c.endsVisible ? 1.0f : 0.0f) << c.name;
        EXPECT_EQ(r.screen->interactable, c.endsVisible) << c.name;
        EXPECT_EQ(r.screen->blocksRaycasts, c.endsVisible) << c.name;
        EXPECT_FALSE(r.Running()) << c.name;
    }
}

}  // namespace
