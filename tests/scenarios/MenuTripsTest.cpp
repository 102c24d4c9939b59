// MenuTripsTest: what the screens keep between trips, what the adverts are asked for along the way,
// and the unlock levels the menus and the tunnel agree on, on the real scene through its controls.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "flow/CharacterPickerBox.h"
#include "platform/log/Log.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/TunnelManager.h"

namespace {

using scenario::kFrame;

class MenuTripsTest : public scenario::GameSceneTest {
  protected:
    // Found among all objects: some of these are switched off.
    scene::SceneObject& Object(const std::string& name) {
        for (const auto& o : engine.scene.objects())
            if (o->name == name) return *o;
        ADD_FAILURE() << "no object " << name;
        return *engine.scene.objects().front();
    }
    void WaitForTheMainMenu() {
        ASSERT_TRUE(RunUntil([this] { return Group("Main Menu UI").interactable; }, 200));
    }
    void StrikeAndWaitForTheMenu() {
        ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
        ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    }
};

// ---------------------------------------------------------------------------------------------
// The main menu's rider

TEST_F(MenuTripsTest, TheMainMenuRiderHasItsBombFuseAndSmokeEveryTimeTheMenuShows) {
    const auto propsShown = [this] {
        for (const char* prop : {"Bomb", "Fuse", "Smoke"})
            if (!Object(prop).activeInHierarchy()) return std::string(prop) + " not shown";
        return std::string();
    };
    ASSERT_EQ(propsShown(), "");
    struct Trip {
        const char* name;
        std::vector<const char*> clicks;
    };
    const Trip trips[] = {
        {"the level menu", {"LevelMenuButton", "LevelMenuBackButton"}},
        {"the riders' menu", {"CharacterMenuButton", "CharacterMenuBackButton"}},
        {"a paused run", {"PlayButton", "PauseButton", "PauseMainMenuButton"}},
        {"the level menu again", {"LevelMenuButton", "LevelMenuBackButton"}},
    };
    for (const Trip& trip : trips) {
        for (const char* control : trip.clicks) {
            // Each control once its screen takes presses (the run's display fades in).
            ASSERT_TRUE(RunUntil(
                [&] {
                    scene::SceneObject* o = engine.scene.Find(control);
                    glm::vec2 at;
                    return o && engine.ui.ScreenCenterOf(*o, engine.scene, at) &&
                           engine.ui.ButtonAt(at, engine.scene) == o->GetBehaviour<ui::Button>();
                },
                200))
                << trip.name << ": " << control;
            Click(control);
            if (control == trip.clicks.front()) {
                EXPECT_FALSE(Object("Bomb").activeInHierarchy()) << "hidden for " << trip.name;
            }
        }
        WaitForTheMainMenu();
        EXPECT_EQ(propsShown(), "") << "back from " << trip.name;
    }
}

// ---------------------------------------------------------------------------------------------
// What the adverts are asked for

class AdvertRequestsTest : public MenuTripsTest {
  protected:
    void SetUp() override {
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
        MenuTripsTest::SetUp();
    }
    outside::LocalAdverts& adverts() {
        return static_cast<outside::LocalAdverts&>(*engine.adverts);
    }
    int Interstitials() { return adverts().loadsStarted(outside::AdKind::Interstitial); }
};

TEST_F(AdvertRequestsTest, ARestartAsksForTheInterstitialTwiceAndTheMenuBuildsTheBannersRequest) {
    // The launch: the banner's request and the rewarded advert's.
    Frames(1);
    EXPECT_EQ(adverts().requestsBuilt(), 2);
    EXPECT_EQ(Interstitials(), 0);
    flow().gameNumber = 3;  // neither run here is paced: no interstitial is shown
    Click("PlayButton");
    EXPECT_EQ(Interstitials(), 1);
    StrikeAndWaitForTheMenu();

    Click("RestartButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    Frames(1);
    EXPECT_EQ(Interstitials(), 3) << "the run start's and the restart's own";
    // Both loads end; one advert is held.
    Frames(60);
    ASSERT_NE(flow().interstitial, nullptr);
    EXPECT_TRUE(flow().interstitial->CanShow());

    StrikeAndWaitForTheMenu();
    const int built = adverts().requestsBuilt();
    Click("GameOverMainMenuButton");
    EXPECT_EQ(adverts().requestsBuilt(), built + 1) << "the banner's request, built and dropped";
    EXPECT_EQ(Interstitials(), 3);
    EXPECT_EQ(adverts().loadsStarted(outside::AdKind::Rewarded), 1);
    EXPECT_EQ(adverts().showingCount(), 0) << "no banner is shown";
}

// ---------------------------------------------------------------------------------------------
// The analytics service's start-up

class AnalyticsUnavailableTest : public MenuTripsTest {
  protected:
    void SetUp() override {
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (line.find("analytics") != std::string_view::npos)
                said.emplace_back(level, std::string(line));
        });
        engine.analytics =
            std::make_unique<outside::LocalAnalytics>(engine.settings->database(), [] {
                return outside::DependencyStatus{false, "no play services"};
            });
        MenuTripsTest::SetUp();
    }
    void TearDown() override { logging::SetCapture(nullptr); }
    std::vector<std::pair<logging::Level, std::string>> said;
};

TEST_F(AnalyticsUnavailableTest, ItIsSaidInOneErrorLineAndEventsAreStillLogged) {
    // The check answers from a worker; the frames hand its answer over.
    for (int i = 0; i < 3000 && said.empty(); ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Frames(30);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].first, logging::Level::Error);
    EXPECT_NE(said[0].second.find("no play services"), std::string::npos) << said[0].second;
    Click("PlayButton");
    EXPECT_GE(engine.analytics->EventCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// The levels that open things

// The riders' menu unlocks each rider at the level where the tunnel raises the new-rider alert,
// and at no other.
TEST_F(MenuTripsTest, EveryRiderUnlocksAtALevelThatRaisesTheNewRiderAlert) {
    TunnelManager& tunnel = *engine.scene.FindObjectOfType<TunnelManager>();
    std::set<int> alerting;
    for (int level = 0; level < 40; ++level) {
        engine.settings->SetInt("NewCharacterAlert", 0);
        tunnel.CheckAndOpenedNewCharacterALert(level);
        if (engine.settings->GetInt("NewCharacterAlert", 0) == 1) alerting.insert(level);
    }
    std::set<int> required;
    for (const CharacterPickerBox* box : engine.scene.FindObjectsOfType<CharacterPickerBox>(true))
        if (box->RequiredLevel > 0) required.insert(box->RequiredLevel);
    EXPECT_EQ(required.size(), 5u);
    EXPECT_EQ(required, alerting);
}

// The lock over the crazy switch names the level the player must reach, and the switch opens
// there and not a level before.
TEST_F(MenuTripsTest, TheCrazyLockNamesTheLevelWhereTheSwitchOpens) {
    const std::string text = Object("CrazyLockText").GetBehaviour<ui::Text>()->text;
    ASSERT_EQ(text.rfind("REACH LEVEL ", 0), 0u) << text;
    const int shown = std::stoi(text.substr(12));  // as the player counts
    for (const int stored : {shown - 2, shown - 1}) {
        engine.settings->SetInt("Level", stored);
        engine.settings->SetInt("CrazyMode", 0);
        Click("LevelMenuButton");
        Click("LevelMenuBackButton");
        WaitForTheMainMenu();
        const bool opens = stored == shown - 1;
        EXPECT_EQ(Object("CrazyLockArea").activeSelf(), !opens) << stored;
        Click("CrazySwitch");
        Frames(60);
        EXPECT_EQ(engine.settings->GetInt("CrazyMode", 0), opens ? 1 : 0) << stored;
    }
}

}  // namespace
