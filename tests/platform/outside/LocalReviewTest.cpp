// LocalReviewTest: the review flow from request to the rating sheet, its errors, and a timed
// routine waiting on an operation.
#include "platform/outside/LocalReview.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutsideFixture.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"

namespace {

using outside::ReviewOperation;

// Each test gets its own LocalReview on the engine's scene. The base fixture's Step runs a frame
// and then pumps the service, so the review flow moves on only through Step, or through a Pump
// that a test calls itself.
class ReviewTest : public outsidetest::OutsideFixture {
  protected:
    // The new service is built before the assignment destroys the old one, so for a moment both
    // exist on the same scene. Operations already handed out stay valid because tests hold them by
    // shared_ptr.
    void MakeService(outside::ReviewMode mode) {
        review = std::make_unique<outside::LocalReview>(engine.scene, mode);
    }
    // Goes through the pointer on each call, so after MakeService the next Step drives the
    // replacement.
    void PumpServices(double unscaledTime) override { review->Pump(unscaledTime); }
    // Frames until op is done, at most 2 s.
    void Await(const std::shared_ptr<ReviewOperation>& op) {
        // 120 frames of 1/60 s make the 2 s limit; an operation already done costs no frame.
        for (int i = 0; i < 120 && !op->done(); ++i)
            Step();
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an operation that is still pending.
        ASSERT_TRUE(op->done());
    }
    // Runs a whole request, so it costs the caller the frames of the delay. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value; after a failure the result may be
    // null.
    std::shared_ptr<outside::ReviewInfo> Token() {
        auto request = review->RequestReviewFlow();
        Await(request);
        EXPECT_EQ(request->error(), ReviewOperation::noError);
        return request->info();
    }

    // The base class is built first and destroyed last, so the engine's scene exists for the
    // service's whole life.
    std::unique_ptr<outside::LocalReview> review =
        std::make_unique<outside::LocalReview>(engine.scene);
};

TEST_F(ReviewTest, RequestCompletesAfterTheDelayWithAToken) {
    auto request = review->RequestReviewFlow();
    // No frame runs in this test. Pump takes an absolute time, so the deadline can be probed from
    // both sides.
    const double start = engine.clock.unscaledTime();
    EXPECT_FALSE(request->done());
    review->Pump(start + review->delay - 0.01);
    EXPECT_FALSE(request->done());
    // Exactly at start + delay the request must be done: the limit is inclusive.
    review->Pump(start + review->delay);
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->error(), ReviewOperation::noError);
    ASSERT_NE(request->info(), nullptr);
    EXPECT_FALSE(request->info()->used());
}

TEST_F(ReviewTest, LaunchShowsTheSheetAndCompletesWhenItCloses) {
    auto info = Token();
    auto launch = review->LaunchReviewFlow(info);
    // The token is spent when the launch begins, not when the sheet closes.
    EXPECT_TRUE(info->used());
    EXPECT_TRUE(review->sheetOpen());
    for (int stars = 1; stars <= 5; ++stars)
        EXPECT_NE(engine.scene.FindBehaviour<ui::Button>("ReviewStar" + std::to_string(stars)),
                  nullptr);
    Run(5.0);  // the sheet waits for the player
    // Await allows 2 s and Token() passed within it, so a launch that finished by the delay alone
    // would be done after these 5 s.
    EXPECT_FALSE(launch->done());

    ASSERT_TRUE(Click("ReviewCloseButton"));
    // Click has run two frames, press and release, and the launch must be done by then without a
    // further Step.
    EXPECT_TRUE(launch->done());
    EXPECT_EQ(launch->error(), ReviewOperation::noError);
    EXPECT_FALSE(review->sheetOpen());
    EXPECT_EQ(engine.scene.Find("ReviewSheet"), nullptr);
    // Closing without a star leaves 0, which no star can give since they count from 1.
    EXPECT_EQ(review->rating(), 0);
}

TEST_F(ReviewTest, AStarRatesAndClosesTheSheet) {
    auto launch = review->LaunchReviewFlow(Token());
    ASSERT_TRUE(Click("ReviewStar4"));
    EXPECT_TRUE(launch->done());
    EXPECT_EQ(launch->error(), ReviewOperation::noError);
    EXPECT_EQ(review->rating(), 4);
    // The whole sheet goes, including the stars that were not clicked.
    EXPECT_EQ(engine.scene.Find("ReviewStar5"), nullptr);
}

TEST_F(ReviewTest, LaunchFailsWithoutAFreshTokenAndShowsNothing) {
    auto info = Token();
    auto first = review->LaunchReviewFlow(info);
    // This token is fresh, so only the sheet that is already open can make the launch fail.
    auto whileOpen = review->LaunchReviewFlow(Token());
    ASSERT_TRUE(Click("ReviewStar5"));
    // The click has closed the sheet, so here the used token alone is the reason for the failure.
    auto again = review->LaunchReviewFlow(info);
    auto none = review->LaunchReviewFlow(nullptr);
    EXPECT_FALSE(review->sheetOpen());
    EXPECT_FALSE(again->done());  // failures wait for the delay like everything else
    Await(again);
    Await(none);
    Await(whileOpen);
    EXPECT_EQ(again->error(), ReviewOperation::launchFailed);
    EXPECT_EQ(none->error(), ReviewOperation::launchFailed);
    EXPECT_EQ(whileOpen->error(), ReviewOperation::launchFailed);
    EXPECT_FALSE(review->sheetOpen());
    // The refused launches must not change the result of the one that was shown.
    EXPECT_EQ(first->error(), ReviewOperation::noError);
}

TEST_F(ReviewTest, FailingModesAnswerWithTheirCodes) {
    struct Case {
        outside::ReviewMode mode;
        int request;
        int launch;
    };
    // The codes are the expected errors of request and launch. In NoStore the request fails, yet a
    // launch with a token still shows the sheet and succeeds.
    const Case cases[] = {
        {outside::ReviewMode::Fail, ReviewOperation::requestFailed, ReviewOperation::launchFailed},
        {outside::ReviewMode::NoStore, ReviewOperation::storeNotFound, ReviewOperation::noError},
    };
    for (const Case& c : cases) {
        MakeService(c.mode);
        auto request = review->RequestReviewFlow();
        Await(request);
        EXPECT_EQ(request->error(), c.request);
        EXPECT_EQ(request->info(), nullptr);
        // A token from elsewhere: the launch alone decides.
        auto launch = review->LaunchReviewFlow(std::make_shared<outside::ReviewInfo>());
        // A launch that succeeds waits for the player, so without this click Await would run out
        // of frames.
        if (c.launch == ReviewOperation::noError) {
            ASSERT_TRUE(Click("ReviewCloseButton"));
        }
        Await(launch);
        EXPECT_EQ(launch->error(), c.launch);
        EXPECT_FALSE(review->sheetOpen());
    }
}

TEST_F(ReviewTest, ModesAreNamed) {
    EXPECT_EQ(outside::LocalReview::ModeNamed("ok"), outside::ReviewMode::Ok);
    EXPECT_EQ(outside::LocalReview::ModeNamed("fail"), outside::ReviewMode::Fail);
    EXPECT_EQ(outside::LocalReview::ModeNamed("nostore"), outside::ReviewMode::NoStore);
    // Names match in lower case only, and an unknown one gives an empty optional instead of a
    // default mode.
    EXPECT_FALSE(outside::LocalReview::ModeNamed("OK").has_value());
}

TEST_F(ReviewTest, ASheetTakenAwayCompletesTheLaunch) {
    auto launch = review->LaunchReviewFlow(Token());
    // The sheet exists as soon as the launch call returns, so it can be found without a frame in
    // between. Nobody clicks here: the service has to notice by itself that its sheet is gone.
    engine.scene.Destroy(*engine.scene.Find("ReviewSheet"));
    Step();
    Step();
    EXPECT_TRUE(launch->done());
    EXPECT_FALSE(review->sheetOpen());
}

// The game's prompt: a timed routine asks for the flow, waits, launches it and waits again.
class Prompt : public scene::Behaviour {
  public:
    explicit Prompt(outside::ReviewService& review) : review_(review) {}
    // One entry per finished operation with its error number, so the tests can see how far the
    // routine came.
    std::vector<std::string> steps;

    // The waits capture plain pointers: GCC 12 destroys a lambda made inside a co_await twice, so
    // a captured shared_ptr would be released once too often. The frame's shared_ptrs keep the
    // operations alive.
    routine::Routine Run() {
        auto request = review_.RequestReviewFlow();
        ReviewOperation* op = request.get();
        co_await routine::Until{[op] { return op->done(); }};
        steps.push_back("requested " + std::to_string(request->error()));
        // A failed request gives no token, so the routine ends here with a single step recorded.
        if (request->error() != ReviewOperation::noError) co_return;
        auto launch = review_.LaunchReviewFlow(request->info());
        // The lambda copies op, so op must point to the launch before the next wait is made;
        // otherwise that wait would test the finished request and end at once.
        op = launch.get();
        co_await routine::Until{[op] { return op->done(); }};
        steps.push_back("launched " + std::to_string(launch->error()));
    }
    void Start() override { StartRoutine(Run()); }

  private:
    outside::ReviewService& review_;
};

TEST_F(ReviewTest, ARoutineAwaitsTheOperations) {
    engine.clock.timeScale = 0.0f;  // the prompt may come up over a paused game
    auto& prompt = engine.scene.Create("Prompt").AddBehaviour<Prompt>(*review);
    Run(1.0);
    // A single entry shows that the routine is now held by the open sheet.
    EXPECT_EQ(prompt.steps, std::vector<std::string>{"requested 0"});
    ASSERT_TRUE(review->sheetOpen());
    ASSERT_TRUE(Click("ReviewStar2"));
    Step();  // the routine phase comes after the pump: it sees the launch done a frame later
    EXPECT_EQ(prompt.steps, (std::vector<std::string>{"requested 0", "launched 0"}));
}

TEST_F(ReviewTest, ARoutineSeesAFailedRequest) {
    MakeService(outside::ReviewMode::Fail);
    auto& prompt = engine.scene.Create("Prompt").AddBehaviour<Prompt>(*review);
    Run(1.0);
    // No "launched" entry follows, because the routine returned after the error.
    EXPECT_EQ(prompt.steps, std::vector<std::string>{"requested 1"});
    EXPECT_FALSE(review->sheetOpen());
}

}  // namespace
