// CardTest: every control of every card and sheet the outside services show is on the screen and
// takes a press at its centre, in windows of every size and shape.
#include "platform/outside/Card.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutsideFixture.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace {

// Shows each advert card and the rating sheet in a range of window sizes and checks that their
// buttons can be seen and pressed. The window size is the test parameter, and SetUp writes it to
// the engine's input before any card is shown. Each test brings up a card, walks its object tree
// to check every button, and only then clicks one, since that click may close the card.
struct Window {
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Window's namespace;
// failures then print 320x480 rather than raw bytes.
void PrintTo(const Window& w, std::ostream* os) {
    *os << w.width << "x" << w.height;
}

class CardTest : public outsidetest::OutsideFixture, public ::testing::WithParamInterface<Window> {
  protected:
    void SetUp() override {
        engine.input.screenWidth = GetParam().width;
        engine.input.screenHeight = GetParam().height;
    }
    void PumpServices(double unscaledTime) override {
        adverts.Pump(unscaledTime);
        review.Pump(unscaledTime);
    }
    std::shared_ptr<outside::Advert> ShownAdvert(bool rewarded) {
        auto ad = rewarded ? adverts.LoadRewarded("unit-rewarded", {})
                           : adverts.LoadInterstitial("unit-interstitial", {});
        // The advert counts as loaded only after its delay has run.
        Run(adverts.loadDelay);
        EXPECT_TRUE(ad->loaded());
        ad->Show();
        // The reward's countdown over: its close takes presses now.
        if (rewarded) Run(adverts.rewardCountdown);
        return ad;
    }

    // Every button of the card named root, each fully on the screen and the one a press at its
    // centre reaches; how many there were.
    int CheckControlsOf(const char* root) {
        // A missing card records a failure and returns 0, so the caller's count check fails as
        // well.
        scene::SceneObject* card = engine.scene.Find(root);
        if (!card) {
            ADD_FAILURE() << "no " << root;
            return 0;
        }
        const ui::Canvas& canvas = *card->GetBehaviour<ui::Canvas>();
        const glm::vec2 screen(GetParam().width, GetParam().height);
        int controls = 0;
        // A std::function, since the lambda has to call itself for the children.
        std::function<void(scene::SceneObject&)> visit = [&](scene::SceneObject& o) {
            if (ui::Button* button = o.GetBehaviour<ui::Button>()) {
                ++controls;
                const ui::Box at = canvas.ScreenRect(o);
                EXPECT_GE(at.min.x, 0.0f) << o.name;
                EXPECT_GE(at.min.y, 0.0f) << o.name;
                EXPECT_LE(at.max.x, screen.x) << o.name;
                EXPECT_LE(at.max.y, screen.y) << o.name;
                // The lookup covers the whole scene, so a button hidden under another one fails
                // even when its box is on the screen.
                EXPECT_EQ(engine.ui.ButtonAt(at.center(), engine.scene), button)
                    << o.name << " does not take a press at its centre";
            }
            for (scene::SceneObject* child : o.children())
                visit(*child);
        };
        visit(*card);
        return controls;
    }

    // Both services use the inherited engine's scene. Base members are built before these and
    // destroyed after them, so the scene outlives both.
    outside::LocalAdverts adverts{engine.scene};
    outside::LocalReview review{engine.scene};
};

TEST_P(CardTest, AnInterstitialsCloseIsOnTheScreen) {
    auto ad = ShownAdvert(false);
    EXPECT_EQ(CheckControlsOf("AdCard"), 1);
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_EQ(adverts.showingCount(), 0);
}

TEST_P(CardTest, ARewardedAdvertsCloseIsOnTheScreen) {
    auto ad = ShownAdvert(true);
    EXPECT_EQ(CheckControlsOf("AdCard"), 1);
    ASSERT_TRUE(Click("AdCloseButton"));
    EXPECT_TRUE(ad->rewardEarned());
}

TEST_P(CardTest, TheRatingSheetsStarsAndCloseAreOnTheScreen) {
    auto request = review.RequestReviewFlow();
    Run(review.delay);
    // The launch below needs the info from a finished request, so stop here if it is not done.
    ASSERT_TRUE(request->done());
    auto launch = review.LaunchReviewFlow(request->info());
    ASSERT_TRUE(review.sheetOpen());
    EXPECT_EQ(CheckControlsOf("ReviewSheet"), 6);  // five stars and "Not now"
    ASSERT_TRUE(Click("ReviewStar5"));
    EXPECT_EQ(review.rating(), 5);
}

// Seven sizes, each in both orientations, make 14 windows and, with three tests, 42 runs.
INSTANTIATE_TEST_SUITE_P(
    Windows, CardTest,
    ::testing::Values(Window{320, 480}, Window{480, 320}, Window{540, 960}, Window{960, 540},
                      Window{1280, 720}, Window{720, 1280}, Window{1920, 1080}, Window{1080, 1920},
                      Window{2560, 1440}, Window{1440, 2560}, Window{3840, 2160},
                      Window{2160, 3840}, Window{390, 844}, Window{844, 390}),
    [](const ::testing::TestParamInfo<Window>& info) {
        // Test names allow only letters, digits and underscores, and must be unique, so no two
        // windows may share a size.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

}  // namespace
