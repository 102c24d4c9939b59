// GdprScriptTest: the consent steps at start-up against the local consent service: what is
// loaded, what the player is shown, what is kept, and what is logged when the service fails.
#include "services/GdprScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/outside/LocalConsent.h"
#include "platform/outside/OutsideFixture.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace {

using outside::ConsentStatus;
using outside::DebugGeography;

// Counts what the behaviour asks of the service, and passes everything on.
class Spy : public outside::ConsentService {
  public:
    // Wraps a real local service rather than faking one, so the script under test meets genuine
    // timing, faults and stored answers while the counters show what it asked for. The spy owns
    // the inner service, and a test reaches it through `inner`.
    explicit Spy(std::unique_ptr<outside::LocalConsent> inner) : inner(std::move(inner)) {}
    std::unique_ptr<outside::LocalConsent> inner;
    int updates = 0, loads = 0;
    outside::ConsentRequestParameters request;

    // Copies the request before passing it on, because a test inspects it after the call has
    // returned. The callback is moved through untouched, so the script hears the inner service's
    // own result.
    void RequestConsentInfoUpdate(const outside::ConsentRequestParameters& p, Done d) override {
        ++updates;
        request = p;
        inner->RequestConsentInfoUpdate(p, std::move(d));
    }
    bool IsConsentFormAvailable() const override { return inner->IsConsentFormAvailable(); }
    void LoadConsentForm(Loaded d) override {
        ++loads;
        inner->LoadConsentForm(std::move(d));
    }
    ConsentStatus consentStatus() const override { return inner->consentStatus(); }
    // The engine pumps the service installed in it, which is the spy. Without this forwarding the
    // inner service would get no time to finish its requests.
    void Pump(double t) override { inner->Pump(t); }
};

class GdprScriptTest : public outsidetest::OutsideFixture {
  protected:
    // A data folder's store of its own, in memory: answers persist while it lives.
    store::SettingsStore store;
    std::vector<std::string> errors;
    // Not owned: it points into `engine.consent`, is null until `Launch`, and is replaced by each
    // further `Launch`.
    Spy* spy = nullptr;

    // Keeps Error lines alone, so an empty `errors` means nothing failed, whatever else was
    // logged. The capture holds `this`, which is why TearDown must remove it before the fixture
    // goes.
    void SetUp() override {
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (level == logging::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { logging::SetCapture(nullptr); }
    void PumpServices(double) override {}  // the engine pumps the consent service itself

    // Plays one start-up: installs a service on the fixture's store, adds the script and runs one
    // second, enough for the update, the load and a possible show. The returned reference dies
    // when the next `Launch` replaces the service.
    outside::LocalConsent& Launch(DebugGeography geography, bool debugActs = false,
                                  outside::ConsentFaults faults = {}) {
        auto local = std::make_unique<outside::LocalConsent>(engine.scene, store.database(),
                                                             geography, debugActs, faults);
        auto s = std::make_unique<Spy>(std::move(local));
        // Taken before the move below, which leaves `s` empty.
        spy = s.get();
        engine.consent = std::move(s);
        // The script comes after the service is in place, so that it finds the service when it
        // starts.
        engine.scene.Create("GdprScript").AddBehaviour<GdprScript>();
        Run(1.0);
        return *spy->inner;
    }
    bool FormUp() { return engine.scene.Find("ConsentForm") != nullptr; }
};

// The service is set to NotEEA while the recorded request says EEA, so the geography checked here
// can only come from the script.
TEST_F(GdprScriptTest, TheRequestCarriesTheDebugSettingsAndNoUnderAgeTag) {
    Launch(DebugGeography::NotEEA);
    ASSERT_EQ(spy->updates, 1);
    EXPECT_FALSE(spy->request.tagForUnderAgeOfConsent);
    EXPECT_EQ(spy->request.consentDebugSettings.debugGeography, DebugGeography::EEA);
    EXPECT_EQ(spy->request.consentDebugSettings.testDeviceHashedIds, std::vector<std::string>{""});
}

TEST_F(GdprScriptTest, WithNoFormAvailableNothingIsLoadedOrShown) {
    outside::ConsentFaults faults;
    faults.noForm = true;
    Launch(DebugGeography::EEA, false, faults);
    EXPECT_EQ(spy->loads, 0);
    EXPECT_FALSE(FormUp());
    EXPECT_TRUE(errors.empty());
}

// Loading depends on a form being available, not on the consent status. The status decides only
// whether the loaded form is shown, hence one load and no form on screen.
TEST_F(GdprScriptTest, NotRequiredTheFormIsLoadedButNotShown) {
    outside::LocalConsent& consent = Launch(DebugGeography::NotEEA);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(spy->loads, 1);
    EXPECT_FALSE(FormUp());
    EXPECT_EQ(consent.formsShown(), 0);
}

TEST_F(GdprScriptTest, TheReleaseRuleIgnoresTheRequestsDebugGeography) {
    // The request always asks for the EEA; only where debug settings act does that count.
    EXPECT_EQ(Launch(DebugGeography::NotEEA, false).consentStatus(), ConsentStatus::NotRequired);
    EXPECT_FALSE(FormUp());
}

// Same geography as the test above with only `debugActs` turned on: the request's EEA now
// overrides NotEEA, and the status goes from NotRequired to Required.
TEST_F(GdprScriptTest, WhereDebugSettingsActTheFormIsShownOutsideTheEea) {
    outside::LocalConsent& consent = Launch(DebugGeography::NotEEA, true);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Required);
    EXPECT_TRUE(FormUp());
}

// Declining counts as an answer too: both buttons end in Obtained, and only the kept word differs.
// The service is installed directly instead of through `Launch`, because each round needs a store
// of its own.
TEST_F(GdprScriptTest, RequiredTheFormIsShownAndEitherAnswerObtainsConsent) {
    for (const auto& [button, answer] :
         {std::pair{"ConsentAcceptButton", "accepted"}, {"ConsentDeclineButton", "declined"}}) {
        SCOPED_TRACE(button);
        store::SettingsStore fresh;  // each answer on data of its own
        auto local = std::make_unique<outside::LocalConsent>(engine.scene, fresh.database(),
                                                             DebugGeography::EEA, false);
        outside::LocalConsent& c = *local;
        engine.consent = std::move(local);
        auto& script = engine.scene.Create("GdprScript").AddBehaviour<GdprScript>();
        Run(1.0);
        EXPECT_EQ(c.consentStatus(), ConsentStatus::Required);
        ASSERT_TRUE(FormUp());
        ASSERT_TRUE(Click(button));
        Run(1.0);
        EXPECT_FALSE(FormUp());
        EXPECT_EQ(c.consentStatus(), ConsentStatus::Obtained);
        EXPECT_EQ(c.answer(), answer);
        EXPECT_EQ(c.formsShown(), 1);
        // Kept: the next launch on the same data asks nothing.
        outside::LocalConsent next(engine.scene, fresh.database(), DebugGeography::EEA, false);
        EXPECT_EQ(next.answer(), answer);
        // Removes this round's script and lets the scene run briefly, so the next button is tried
        // with a single script present.
        engine.scene.Destroy(script.object());
        Run(0.1);
    }
}

TEST_F(GdprScriptTest, AlreadyObtainedTheFormIsLoadedButNotShown) {
    {
        // An earlier launch played by hand, without the script. Its scope ends before `Launch`, so
        // the answer can reach the later service only through the store.
        outside::LocalConsent earlier(engine.scene, store.database(), DebugGeography::EEA, false);
        earlier.RequestConsentInfoUpdate({}, [](outside::MaybeFormError) {});
        // The engine does not know this service, so the test pumps it itself: once to finish the
        // update, and again below so the form is loaded and shown before the click.
        earlier.Pump(1.0);
        earlier.LoadConsentForm([](std::shared_ptr<outside::ConsentForm> form,
                                   outside::MaybeFormError) { form->Show([](auto) {}); });
        earlier.Pump(2.0);
        ASSERT_TRUE(Click("ConsentAcceptButton"));
    }
    Run(0.5);
    outside::LocalConsent& consent = Launch(DebugGeography::EEA);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);
    EXPECT_EQ(spy->loads, 1);
    EXPECT_FALSE(FormUp());
}

// Closing leaves the status at Required, yet the same script must not show the form again. It
// loads a second one and holds it, so `loads` reaches 2 while `formsShown` stays at 1.
TEST_F(GdprScriptTest, AFormClosedWithoutAnAnswerComesBackOnlyAtTheNextLaunch) {
    outside::LocalConsent& consent = Launch(DebugGeography::EEA);
    ASSERT_TRUE(FormUp());
    ASSERT_TRUE(Click("ConsentCloseButton"));
    Run(5.0);
    EXPECT_FALSE(FormUp());
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Required);
    EXPECT_EQ(consent.answer(), std::nullopt);
    EXPECT_EQ(consent.formsShown(), 1);
    EXPECT_EQ(spy->loads, 2);  // a fresh form is held, and left unshown
    EXPECT_TRUE(errors.empty());

    // The next launch: a new scene's script on the same data.
    engine.scene.Destroy(*engine.scene.Find("GdprScript"));
    Run(0.1);
    engine.scene.Create("GdprScript").AddBehaviour<GdprScript>();
    Run(1.0);
    EXPECT_TRUE(FormUp());
}

// One fault for each step: update, load and show. The expected line names the failed step, then
// gives the service's message and code, so a change to any of these words breaks the test.
TEST_F(GdprScriptTest, EveryServiceErrorIsLoggedWithItsWordsAndTheGameGoesOn) {
    struct Case {
        const char* what;
        outside::ConsentFaults faults;
        const char* logged;
    };
    outside::ConsentFaults update, load, show;
    update.update = outside::FormError{4, "the network is out of reach"};
    load.load = outside::FormError{5, "the form would not load"};
    show.show = outside::FormError{6, "the form cannot be shown now"};
    const Case cases[] = {
        {"update", update,
         "consent: the consent information update failed: the network is out of reach (code 4)"},
        {"load", load,
         "consent: loading the consent form failed: the form would not load (code 5)"},
        {"show", show,
         "consent: showing the consent form failed: the form cannot be shown now (code 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture keeps adding to one list for the whole test, so lines from the previous case
        // must go first.
        errors.clear();
        Launch(DebugGeography::EEA, false, c.faults);
        // With the second inside `Launch` this makes three seconds, long enough for a repeated
        // attempt to log the error again. The comparison below allows exactly one line.
        Run(2.0);
        EXPECT_EQ(errors, std::vector<std::string>{c.logged});
        EXPECT_FALSE(FormUp());
        // `Launch` adds a new script every time. A leftover one would act on the next case's
        // service as well and could double its log line.
        engine.scene.Destroy(*engine.scene.Find("GdprScript"));
        Run(0.1);
    }
}

// `Launch` would install a service, so the script is created directly here.
TEST_F(GdprScriptTest, WithoutAServiceNothingHappens) {
    engine.consent.reset();
    engine.scene.Create("GdprScript").AddBehaviour<GdprScript>();
    Run(1.0);
    EXPECT_FALSE(FormUp());
    EXPECT_TRUE(errors.empty());
}

// The form's controls, whole, inside the window, and each reached by a press at its centre.
TEST_F(GdprScriptTest, TheFormFitsEveryWindow) {
    Launch(DebugGeography::EEA);
    ASSERT_TRUE(FormUp());
    const ui::Canvas& canvas = *engine.scene.FindBehaviour<ui::Canvas>("ConsentForm");
    // Portrait and landscape shapes from small to very large, ending with a wide, very low window
    // where height is what runs short.
    const glm::vec2 screens[] = {{320, 480},   {480, 320},   {540, 960},   {960, 540},
                                 {1280, 720},  {720, 1280},  {1920, 1080}, {2560, 1440},
                                 {3840, 2160}, {2160, 3840}, {390, 844},   {844, 390},
                                 {1280, 300}};
    for (const glm::vec2 screen : screens) {
        const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        for (const char* name : {"ConsentFormTitle", "ConsentText", "ConsentAcceptButton",
                                 "ConsentDeclineButton", "ConsentCloseButton"}) {
            const scene::SceneObject& o = *engine.scene.Find(name);
            // The layout is computed for the given size, so a single shown form serves all the
            // sizes without a relaunch.
            const ui::Box box = canvas.ScreenRect(o, screen);
            EXPECT_GE(box.min.x, 0.0f) << name << " at " << at;
            EXPECT_GE(box.min.y, 0.0f) << name << " at " << at;
            EXPECT_LE(box.max.x, screen.x) << name << " at " << at;
            EXPECT_LE(box.max.y, screen.y) << name << " at " << at;
            // The title and the text carry no button, so they get the bounds check alone. For the
            // others, a control lying over the centre would make `ButtonAt` return something else.
            if (const auto* button = o.GetBehaviour<ui::Button>()) {
                EXPECT_EQ(engine.ui.ButtonAt(box.center(), screen, engine.scene), button)
                    << name << " at " << at;
            }
        }
    }
}

}  // namespace
