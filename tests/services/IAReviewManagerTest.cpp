// IAReviewManagerTest: the sheet from a prepared token, and the store page when the service fails.
#include "services/IAReviewManager.h"

#include <gtest/gtest.h>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalReview.h"
#include "platform/outside/RecordingOpener.h"
#include "player/ClassState.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kStore = "https://play.example.com/store/apps/details?id=com.octaroll.game";

class IAReviewManagerTest : public ::testing::Test {
  protected:
    platform::Engine engine{3};
    outside::RecordingOpener* opener = nullptr;
    outside::LocalReview* review = nullptr;

    // Installs both services before the manager is added, so its background preparation meets the
    // chosen mode. The raw pointers are taken before ownership moves to the engine and stay valid
    // while the engine keeps those services.
    IAReviewManager& Build(outside::ReviewMode mode) {
        auto r = std::make_unique<outside::LocalReview>(engine.scene, mode);
        review = r.get();
        engine.review = std::move(r);
        auto o = std::make_unique<outside::RecordingOpener>();
        opener = o.get();
        engine.opener = std::move(o);
        auto& m = engine.scene.Create("ReviewManager").AddBehaviour<IAReviewManager>();
        m.storePageAddress = kStore;
        return m;
    }
    // Time passes only through these calls: 60 frames make one second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
};

TEST_F(IAReviewManagerTest, APreparedTokenOpensTheSheetAndNoStorePage) {
    IAReviewManager& m = Build(outside::ReviewMode::Ok);
    Frames(60);  // the background preparation is done
    m.RateAndReview();
    Frames(60);
    EXPECT_TRUE(review->sheetOpen());
    EXPECT_TRUE(opener->addresses().empty());
}

// The service fails twice here, in the preparation and again after the player asks. Only the
// second failure may open the store page, hence an empty list first and exactly one address
// afterwards.
TEST_F(IAReviewManagerTest, AFailingServiceOpensTheStorePageOnce) {
    IAReviewManager& m = Build(outside::ReviewMode::Fail);
    Frames(60);  // the background preparation fails silently
    EXPECT_TRUE(opener->addresses().empty());
    m.RateAndReview();
    Frames(60);
    EXPECT_FALSE(review->sheetOpen());
    ASSERT_EQ(opener->addresses().size(), 1u);
    EXPECT_EQ(opener->addresses()[0], kStore);
}

TEST_F(IAReviewManagerTest, AskingBeforeThePreparationEndsPreparesAgainAndShowsTheSheet) {
    IAReviewManager& m = Build(outside::ReviewMode::Ok);
    // One frame is about 17 ms, so the request below arrives while the preparation is still under
    // way.
    Frames(1);  // started, not finished
    m.RateAndReview();
    Frames(90);
    EXPECT_TRUE(review->sheetOpen());
    EXPECT_TRUE(opener->addresses().empty());
}

// Covers the path from the game flow to the sheet. The best-score mark is static and would leak
// into other tests, so the class state is reset at both ends.
TEST(ReviewRequest, ANewBestFromTheFourthRunAsksForTheReview) {
    ResetGameClassState();
    platform::Engine engine{4};
    auto review = std::make_unique<outside::LocalReview>(engine.scene);
    outside::LocalReview* sheet = review.get();
    engine.review = std::move(review);
    auto& manager = engine.scene.Create("ReviewManager").AddBehaviour<IAReviewManager>();
    auto& flow = engine.scene.Create("EventManager").AddBehaviour<EventManager>();
    flow._reviewManager = &manager;
    // Three runs are already counted, which makes the start below the fourth.
    engine.settings->SetInt("PlayCount", 3);
    EventManager::lastPlayBestScore = true;

    flow.StartGame(false);
    // Checked before any frame runs: the request is noted within `StartGame` itself, while the
    // sheet needs the frames that follow.
    EXPECT_EQ(engine.settings->GetInt("ReviewRequested", 0), 1);
    for (int i = 0; i < 90; ++i)
        engine.Frame(kFrame);
    EXPECT_TRUE(sheet->sheetOpen());
    ResetGameClassState();
}

}  // namespace
