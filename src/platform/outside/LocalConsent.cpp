// LocalConsent: timed consent operations, the form's card and the kept answers.
#include "platform/outside/LocalConsent.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/outside/Card.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/Statement.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace outside {

namespace {

// Runs consent operations as closures queued in timed_, and puts up the form as a card whose
// buttons call back into the service. Updates, loads and refused shows enter the queue through
// After, so their callbacks run only from Pump. A show that succeeds puts the card up at once and
// parks its callback in showing_ until Gone queues it. An answer goes to answer_ first and then to
// the table, which the constructor reads back on the next start.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS consent_answers(seq INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "answer TEXT NOT NULL)";

constexpr const char* kWhatWeKeep =
    "Octaroll keeps your progress, your settings, a count of how you play and your reminders in "
    "its data folder on this computer. Nothing is sent anywhere.";

}  // namespace

// A loaded form: shows itself through the service that made it, if that still exists.
class LocalConsent::Form : public ConsentForm {
  public:
    explicit Form(std::weak_ptr<LocalConsent*> service) : service_(std::move(service)) {}
    void Show(std::function<void(MaybeFormError)> done) override {
        // If the service is gone, done is dropped without being called, so nobody may wait on it
        // after that.
        if (auto s = service_.lock(); s && *s) (*s)->Show(std::move(done));
    }

  private:
    // Points to the service's own pointer, hence two checks: lock fails once self_ is freed, and
    // the inner null covers a moment when someone else still holds a lock.
    std::weak_ptr<LocalConsent*> service_;
};

LocalConsent::LocalConsent(scene::Scene& scene, sqlite3* database, DebugGeography geography,
                           bool debugSettingsAct, ConsentFaults faults)
    : scene_(scene),
      db_(database),
      geography_(geography),
      debugSettingsAct_(debugSettingsAct),
      faults_(std::move(faults)),
      self_(std::make_shared<LocalConsent*>(this)) {
    if (!db_) return;
    std::string error;
    if (!store::Statement::Exec(db_, kCreate, error)) {
        logging::Error("consent: cannot set up the answers table (" + error +
                       "); answers last until the game ends");
        // From here a null db_ means memory only, and Answer skips the insert.
        db_ = nullptr;
        return;
    }
    // seq is the integer primary key, so the highest one is the latest answer. A player who
    // declined and later accepted gets "accepted".
    store::Statement last(db_, "SELECT answer FROM consent_answers ORDER BY seq DESC LIMIT 1");
    if (last.Step()) answer_ = last.Text(0);
}

LocalConsent::~LocalConsent() {
    // A form still up stays in the scene, which may be gone already; its buttons go dead.
    *self_ = nullptr;
}

// The delay is read when the operation is queued: after Pump(10.0), a delay of 0.05 makes it due
// at 10.05. Changing delay later doesn't move what is already queued.
void LocalConsent::After(std::function<void()> run) {
    timed_.push_back({now_ + delay, std::move(run)});
}

void LocalConsent::Pump(double unscaledTime) {
    now_ = unscaledTime;
    // What runs may start more; those wait for a later Pump.
    std::vector<Timed> due;
    // Due entries are moved out before any of them runs, because a callback may call After, and
    // that would grow timed_ in the middle of the erase.
    std::erase_if(timed_, [&](Timed& t) {
        // Summed frame times land just short of round figures.
        if (t.due - 1e-9 > now_) return false;
        due.push_back(std::move(t));
        return true;
    });
    for (Timed& t : due)
        t.run();
}

// Sets the status from the geography and any kept answer. Disabled counts as NotEEA, so only EEA
// can ask for consent, and there an answer from an earlier run gives Obtained straight away.
void LocalConsent::Decide(DebugGeography geography) {
    decided_ = geography;
    if (decided_ == DebugGeography::Disabled) decided_ = DebugGeography::NotEEA;
    if (decided_ != DebugGeography::EEA)
        status_ = ConsentStatus::NotRequired;
    else
        status_ = answer_ ? ConsentStatus::Obtained : ConsentStatus::Required;
}

void LocalConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) {
    DebugGeography debug = parameters.consentDebugSettings.debugGeography;
    if (debug != DebugGeography::Disabled) {
        if (debugSettingsAct_)
            logging::Info("consent: the request's debug settings act: geography " +
                          std::string(debug == DebugGeography::EEA ? "EEA" : "not EEA"));
        else
            debug = DebugGeography::Disabled;
    }
    After([this, debug, done = std::move(done)] {
        // A failed update returns before touching updated_, decided_ or status_, so the results of
        // an earlier good update stand.
        if (faults_.update) return done(faults_.update);
        updated_ = true;
        Decide(debug != DebugGeography::Disabled ? debug : geography_);
        done(std::nullopt);
    });
}

bool LocalConsent::IsConsentFormAvailable() const {
    return updated_ && !faults_.noForm;
}

void LocalConsent::LoadConsentForm(Loaded done) {
    After([this, done = std::move(done)] {
        if (faults_.load) return done(nullptr, faults_.load);
        // Checked on completion, not when the load is requested, so a load queued right behind an
        // update can find it already done. The status isn't consulted: a form also loads when
        // consent is NotRequired.
        if (!updated_ || faults_.noForm)
            return done(nullptr, FormError{kInternalError, "no consent form is available"});
        done(std::make_shared<Form>(self_), std::nullopt);
    });
}

void LocalConsent::Show(Done done) {
    if (faults_.show || card_) {
        const MaybeFormError error =
            faults_.show
                ? faults_.show
                : MaybeFormError(FormError{kInternalError, "a consent form is already up"});
        // Even a refusal goes through the queue, so done is never called from inside Show.
        return After([done = std::move(done), error] { done(error); });
    }
    ++formsShown_;
    showing_ = std::move(done);
    card_ = &Card::Create(scene_, "ConsentForm", "Your privacy");
    // The dialog stays whole in any window: the reference rectangle fits inside the screen.
    card_->object().GetBehaviour<ui::Canvas>()->expand = true;
    // The title a little higher than a card's usual place, to make room for the text.
    for (scene::SceneObject* child : card_->object().children())
        if (child->name == "ConsentFormTitle")
            child->GetBehaviour<ui::Rect>()->anchoredPosition.y = 150.0f;
    ui::Text& text = card_->AddText("ConsentText", kWhatWeKeep, {0.0f, 20.0f}, 26.0f);
    text.object().GetBehaviour<ui::Rect>()->sizeDelta = {460.0f, 150.0f};
    std::weak_ptr<LocalConsent*> weak = self_;
    // Makes one callback per button. Capturing the bare pointer is enough because only string
    // literals are passed in.
    const auto answer = [weak](const char* what) {
        return [weak, what] {
            if (auto s = weak.lock(); s && *s) (*s)->Answer(what);
        };
    };
    card_->AddButton("ConsentAcceptButton", "Accept", {-110.0f, -120.0f}, {200.0f, 76.0f},
                     answer("accepted"));
    card_->AddButton("ConsentDeclineButton", "Decline", {110.0f, -120.0f}, {200.0f, 76.0f},
                     answer("declined"));
    card_->AddButton("ConsentCloseButton", "Not now", {0.0f, -220.0f}, {200.0f, 64.0f}, [weak] {
        if (auto s = weak.lock(); s && *s) (*s)->Close();
    });
    // Covers a card removed by something other than its buttons. Without this, card_ would dangle
    // and the caller's callback would never be queued.
    card_->onGone = [weak] {
        if (auto s = weak.lock(); s && *s) (*s)->Gone();
    };
    // Comes last so that the handler already finds formOpen() true and this form counted.
    if (onFormShown) onFormShown();
}

// Sets answer_ before the insert, so a failed write still counts for this run. Without a card it
// does nothing, which makes a second press harmless.
void LocalConsent::Answer(const std::string& answer) {
    if (!card_) return;
    answer_ = answer;
    if (db_) {
        store::Statement s(db_, "INSERT INTO consent_answers(at, answer) VALUES(?1, ?2)");
        if (!s.Bind(1, LocalAnalytics::UtcNow()).Bind(2, answer).Run())
            logging::Error("consent: cannot keep the answer (" + s.error() +
                           "); it lasts until the game ends");
    }
    // Only Required moves on. NotRequired stays as it is, but the answer is kept, and a later
    // update that decides on EEA will find it.
    if (status_ == ConsentStatus::Required) status_ = ConsentStatus::Obtained;
    Close();
}

void LocalConsent::Close() {
    if (!card_) return;
    // Detached first because Gone is called directly below. A late onGone could otherwise clear
    // the card and callback of a newer form.
    card_->onGone = nullptr;
    card_->Close();
    Gone();
}

void LocalConsent::Gone() {
    card_ = nullptr;
    Done done = std::move(showing_);
    showing_ = nullptr;
    // Due at now_ with no extra delay, so it runs in the next Pump and not inside the button press
    // or the card's removal.
    if (done) timed_.push_back({now_, [done = std::move(done)] { done(std::nullopt); }});
}

std::optional<std::string> LocalConsent::answer() const {
    return answer_;
}

}  // namespace outside
