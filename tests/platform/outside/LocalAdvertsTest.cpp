// LocalAdvertsTest: timed loads, the modes, the card and its close through the UI's dispatch.
#include "platform/outside/LocalAdverts.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutsideFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using outsidetest::frameTime;

// Fixture that puts an advert service inside the simulated engine. Step and Run reach the service
// through PumpServices, so loads, countdowns and queued events move on only when a test runs
// frames or calls Pump itself.
class AdvertsTest : public outsidetest::OutsideFixture {
  protected:
    // Replaces the fixture's default service. Call it before any load, because handles from the
    // replaced service can no longer be shown.
    void MakeService(outside::AdMode mode) {
        adverts = std::make_unique<outside::LocalAdverts>(engine.scene, mode);
    }
    void PumpServices(double unscaledTime) override { adverts->Pump(unscaledTime); }
    // Pumps until the handle's load has ended.
    void Loaded(const std::shared_ptr<outside::Advert>& advert) {
        // Takes the delay from the service, so it stays right if the delay changes. The ASSERT
        // below leaves only this helper, not the test that called it.
        Run(adverts->loadDelay);
        ASSERT_TRUE(advert->loaded());
    }
    // Subscribes to every event of advert, recording them by name in order.
    void Record(outside::Advert& advert) {
        // Handlers are appended, so subscribers a test added earlier run before these. The order
        // matters when one of them destroys the advert.
        advert.onLoaded.push_back([this] { events.push_back("loaded"); });
        advert.onFailedToLoad.push_back([this](const outside::AdError& e) {
            events.push_back("failed to load " + std::to_string(e.code));
        });
        advert.onOpening.push_back([this] { events.push_back("opening"); });
        advert.onClosed.push_back([this] { events.push_back("closed"); });
        advert.onFailedToShow.push_back([this](const outside::AdError& e) {
            events.push_back("failed to show " + std::to_string(e.code));
        });
    }
    // Built on the base fixture's scene, which exists before this member and outlives it. Tests
    // that need another mode swap it through MakeService.
    std::unique_ptr<outside::LocalAdverts> adverts =
        std::make_unique<outside::LocalAdverts>(engine.scene);
    outside::AdRequest request;
    std::vector<std::string> events;
};

TEST_F(AdvertsTest, InitialiseReportsReadyFromTheNextPump) {
    int ready = 0;
    // The callback must not run inside Initialise. It waits for a pump and then fires once, which
    // the second Step confirms.
    adverts->Initialise([&] { ++ready; });
    EXPECT_EQ(ready, 0);
    Step();
    EXPECT_EQ(ready, 1);
    Step();
    EXPECT_EQ(ready, 1);
}

TEST_F(AdvertsTest, LoadCompletesAfterTheDelayAndNotBefore) {
    Run(0.25);  // the delay counts from the load, not from the start
    request.AddKeyword("games");
    auto advert = adverts->LoadRewarded("unit-rewarded", request);
    Record(*advert);
    EXPECT_EQ(advert->kind(), outside::AdKind::Rewarded);
    EXPECT_EQ(adverts->lastRequest().keywords(), std::vector<std::string>{"games"});
    // No frame runs between the load and this read, so start is the moment the delay counts from.
    // Pumping with chosen times then tests the limit more finely than whole frames could.
    const double start = engine.clock.unscaledTime();

    adverts->Pump(start + 0.49);
    EXPECT_FALSE(advert->loaded());
    EXPECT_FALSE(advert->CanShow());
    EXPECT_TRUE(events.empty());

    // The limit is inclusive: 0.49 s is too early, exactly 0.5 s completes the load.
    adverts->Pump(start + 0.5);
    EXPECT_TRUE(advert->loaded());
    EXPECT_TRUE(advert->CanShow());
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    // A much later pump must not raise the event again.
    adverts->Pump(start + 2.0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AdvertsTest, LoadsCompleteByFramesAtTheDelay) {
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    // Stops one frame short of the 0.5 s delay, so the single Step below is the frame that
    // completes the load.
    Run(0.5 - frameTime);
    EXPECT_FALSE(advert->loaded());
    Step();
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

TEST_F(AdvertsTest, NoFillFailsTheLoad) {
    MakeService(outside::AdMode::NoFill);
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    // Twice the load delay, long enough for a repeated failure to show up as a second entry.
    Run(1.0);
    EXPECT_FALSE(advert->loaded());
    EXPECT_FALSE(advert->CanShow());
    EXPECT_EQ(events, std::vector<std::string>{"failed to load 1"});
}

TEST_F(AdvertsTest, FailShowRaisesFailedToShowAndBuildsNoCard) {
    MakeService(outside::AdMode::FailShow);
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    Loaded(advert);
    EXPECT_TRUE(advert->CanShow());  // the game only learns of the failure by showing
    // Show reports nothing by return value. The failure is queued as an event and arrives with the
    // next Step.
    advert->Show();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "failed to show 4"}));
    EXPECT_EQ(engine.scene.Find("AdCard"), nullptr);
    EXPECT_EQ(adverts->showingCount(), 0);
}

TEST_F(AdvertsTest, ShowingBeforeLoadOrTwiceFailsToShow) {
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    // Too early, so this fails with code 2, but it doesn't use the advert up: the load still
    // completes and the next Show opens it.
    advert->Show();
    Loaded(advert);
    advert->Show();
    // The advert is already showing, so this one fails with code 3 while the first card stays.
    // Events arrive in the order they were raised, hence "opening" before the failure.
    advert->Show();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"failed to show 2", "loaded", "opening",
                                                "failed to show 3"}));
    EXPECT_FALSE(advert->CanShow());
}

TEST_F(AdvertsTest, ModesAreNamedAsTheHostsOption) {
    // Names must match exactly. "Fill" with a capital gives no mode at all rather than a default.
    EXPECT_EQ(outside::LocalAdverts::ModeNamed("fill"), outside::AdMode::Fill);
    EXPECT_EQ(outside::LocalAdverts::ModeNamed("nofill"), outside::AdMode::NoFill);
    EXPECT_EQ(outside::LocalAdverts::ModeNamed("failshow"), outside::AdMode::FailShow);
    EXPECT_FALSE(outside::LocalAdverts::ModeNamed("Fill").has_value());
    EXPECT_FALSE(outside::LocalAdverts::ModeNamed("").has_value());
}

TEST_F(AdvertsTest, ShowBuildsACardOverTheGameThatTheCloseButtonCloses) {
    // A game button under the card must be out of reach while it is up.
    scene::SceneObject& menu = engine.scene.Create("Menu");
    // The card has to sort above this value to cover the game's own canvas.
    menu.AddBehaviour<ui::Canvas>().sortOrder = 10;
    scene::SceneObject& play = engine.scene.Create("Play", &menu);
    play.AddBehaviour<ui::Image>();
    int plays = 0;
    play.AddBehaviour<ui::Button>().AddListener([&] { ++plays; });

    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    int closedAgain = 0;
    // A second subscriber on the same event, to show that each one is told, and told once.
    advert->onClosed.push_back([&] { ++closedAgain; });
    Loaded(advert);
    advert->Show();

    // The card is there as soon as Show returns, with no frame in between. Only the "opening"
    // event waits for a pump.
    scene::SceneObject* card = engine.scene.Find("AdCard");
    ASSERT_NE(card, nullptr);
    auto* canvas = card->GetBehaviour<ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortOrder, 10);
    auto* group = card->GetBehaviour<ui::Group>();
    ASSERT_NE(group, nullptr);
    // Blocking raycasts is what keeps clicks from passing through the card to the menu beneath.
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_NE(card->GetBehaviourInChildren<ui::Image>(), nullptr);
    bool saysAdvert = false;
    for (auto* text : card->GetBehavioursInChildren<ui::Text>())
        saysAdvert = saysAdvert || text->text == "Advert";
    EXPECT_TRUE(saysAdvert);
    EXPECT_NE(engine.scene.FindBehaviour<ui::Button>("AdCloseButton"), nullptr);
    EXPECT_EQ(adverts->showingCount(), 1);

    // Click succeeds because something took the press, not because Play did, so the count of plays
    // is the real check.
    ASSERT_TRUE(Click("Play"));  // lands on the card's backdrop
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening"}));

    // An interstitial has no countdown, so its close button works at once.
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_EQ(engine.scene.Find("AdCard"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_EQ(closedAgain, 1);
    EXPECT_FALSE(advert->rewardEarned());  // interstitials reward nothing
    EXPECT_FALSE(advert->CanShow());
    EXPECT_EQ(adverts->showingCount(), 0);

    // The same click reaches the game again, so the closed card left nothing behind that blocks
    // input.
    ASSERT_TRUE(Click("Play"));
    EXPECT_EQ(plays, 1);
}

// Adds a rewarded advert that is already on screen, along with the reward total and the time it
// was shown, from which the tests measure the countdown.
class AdvertsRewardedTest : public AdvertsTest {
  protected:
    // Loads, then shows. The time is read just before Show with no frame between, so shownAt is
    // where the countdown starts. Amounts are summed, so a reward of 1 paid twice would read 2.
    void ShowRewarded() {
        advert = adverts->LoadRewarded("unit-rewarded", request);
        Record(*advert);
        Loaded(advert);
        shownAt = engine.clock.unscaledTime();
        advert->Show([this](const outside::Reward& r) { rewards += r.amount; });
        ASSERT_NE(engine.scene.Find("AdCountdown"), nullptr);
    }
    // Valid only while the card is up, since the label is looked up and dereferenced unchecked.
    std::string Countdown() const {
        return engine.scene.FindBehaviour<ui::Text>("AdCountdown")->text;
    }

    std::shared_ptr<outside::Advert> advert;
    double rewards = 0.0;
    double shownAt = 0.0;
};

TEST_F(AdvertsRewardedTest, CloseIsRefusedDuringTheCountdownThenEarnsTheReward) {
    ShowRewarded();
    // The label gives the seconds left, rounded up: 3 at the start, and 1 when half a second
    // remains.
    EXPECT_EQ(Countdown(), "Reward in 3");
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_NE(engine.scene.Find("AdCard"), nullptr);
    EXPECT_EQ(Countdown(), "Reward in 3");  // two frames in, still short of the last 2 s

    // A direct click, past the UI, is refused as well.
    engine.scene.FindBehaviour<ui::Button>("AdCloseButton")->Click();
    // Runs to a fixed point after the show, whatever number of frames the earlier click used.
    Run(shownAt + 2.5 - engine.clock.unscaledTime());
    EXPECT_EQ(Countdown(), "Reward in 1");
    ASSERT_TRUE(Click("AdCloseButton"));  // released 2.53 s after the show
    EXPECT_NE(engine.scene.Find("AdCard"), nullptr);
    EXPECT_FALSE(advert->rewardEarned());
    EXPECT_EQ(rewards, 0.0);

    // At 3 s the countdown is over and the button opens up. The reward is checked after the close,
    // and must have been paid once.
    Run(shownAt + 3.0 - engine.clock.unscaledTime());
    EXPECT_EQ(Countdown(), "Reward earned");
    EXPECT_TRUE(engine.scene.FindBehaviour<ui::Button>("AdCloseButton")->interactable);
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_EQ(engine.scene.Find("AdCard"), nullptr);
    EXPECT_TRUE(advert->rewardEarned());
    EXPECT_EQ(rewards, 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdvertsRewardedTest, CountdownRunsWhileTheGameIsPaused) {
    // Paused before the load, so both the load delay and the countdown have to run on unscaled
    // time.
    engine.clock.timeScale = 0.0f;
    ShowRewarded();
    Run(3.0);
    // Scaled time never left zero, so the countdown can't have used it.
    EXPECT_EQ(engine.clock.time(), 0.0);
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_TRUE(advert->rewardEarned());
    EXPECT_EQ(events.back(), "closed");
}

TEST_F(AdvertsRewardedTest, DestroyedAdvertRaisesNothingAndLeavesTheScreen) {
    ShowRewarded();
    advert->Destroy();  // the opening event is still queued: it must not arrive
    // Longer than the 3 s countdown, so a late close or reward would have had time to appear.
    Run(4.0);
    EXPECT_EQ(engine.scene.Find("AdCard"), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_FALSE(advert->CanShow());
    // Showing a destroyed advert is silent. It doesn't raise "failed to show", unlike an unloaded
    // or used one.
    advert->Show();
    Step();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(rewards, 0.0);
}

TEST_F(AdvertsTest, DestroyedDuringItsLoadRaisesNothing) {
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    // One frame in, the load is still pending when the advert is destroyed.
    Step();
    advert->Destroy();
    Run(1.0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(advert->loaded());
}

TEST_F(AdvertsTest, ASubscriberThatDestroysTheAdvertStopsTheRest) {
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    // Subscribed ahead of the recorder on purpose. It destroys the advert during dispatch, so the
    // recorder behind it must be skipped and events stays empty.
    advert->onLoaded.push_back([&] { advert->Destroy(); });
    Record(*advert);
    Run(1.0);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdvertsTest, ClosedSubscriberMayLoadTheNextAdvert) {
    // The game's pattern: on closed, destroy the old advert and load a fresh one.
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    std::shared_ptr<outside::Advert> next;
    // This handler belongs to the advert whose handle it resets, so the dispatch has to keep that
    // advert alive until the handler returns. It also starts a new load from inside the dispatch.
    advert->onClosed.push_back([&] {
        advert->Destroy();
        advert.reset();
        next = adverts->LoadInterstitial("unit-interstitial", request);
    });
    Loaded(advert);
    advert->Show();
    ASSERT_TRUE(Click("AdCloseButton"));
    ASSERT_NE(next, nullptr);
    // The replacement goes through a full delay of its own before it can be shown.
    Loaded(next);
    next->Show();
    EXPECT_NE(engine.scene.Find("AdCloseButton"), nullptr);
}

TEST_F(AdvertsTest, HandlesOutliveTheService) {
    auto advert = adverts->LoadInterstitial("unit-interstitial", request);
    Record(*advert);
    Loaded(advert);
    // From here the handle has no service behind it, and its calls must do nothing. No Step or Run
    // may follow, because PumpServices goes through this pointer.
    adverts.reset();
    EXPECT_FALSE(advert->CanShow());
    advert->Show();
    advert->Destroy();
    EXPECT_EQ(engine.scene.Find("AdCard"), nullptr);
}

}  // namespace
