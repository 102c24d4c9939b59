// LocalConsent: the consent service on this machine: the form is a dialog in the scene and the
// player's answers are kept in octaroll.db.
//
// The host makes one with the player's geography (config.toml, or --consent) and whether the
// request's debug settings may act (debug builds and --consent-debug only: a release build
// never takes them silently); when they act, a debug geography other than Disabled replaces the
// player's. The test-device list is only recorded: there is no device to match on this machine.
// Every operation completes `delay` seconds of unscaled time after it starts (counted from the
// last Pump), in a Pump. Status: Unknown until an update completes; then NotRequired outside
// the EEA; in the EEA Required until the player has answered once, Obtained after (accepting
// and declining are both answers; answer() says which).
// The form: a card (see Card.h) named "ConsentForm" with its title, "ConsentText" saying what
// the game keeps, the two answers "ConsentAcceptButton" and "ConsentDeclineButton", and
// "ConsentCloseButton", which closes it without an answer. Show completes without an error at
// the first Pump after the card has gone, answered or not; while another form is up it fails.
// The card's canvas keeps the whole dialog on screen at any window size and shape.
// Table: consent_answers(seq INTEGER PRIMARY KEY, at TEXT (UTC, ISO 8601), answer TEXT
// 'accepted' or 'declined'), never emptied; the last row is the answer. Without a connection
// (null) answers last until the program ends.
// Faults, for tests: no form available, or an error from the update, the load or the show.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/outside/Consent.h"

struct sqlite3;

namespace scene {
class Scene;
}

namespace outside {

class Card;

// What a test makes the service do wrong.
struct ConsentFaults {
    bool noForm = false;
    MaybeFormError update, load, show;
};

class LocalConsent : public ConsentService {
  public:
    LocalConsent(scene::Scene& scene, sqlite3* database, DebugGeography geography,
                 bool debugSettingsAct, ConsentFaults faults = {});
    ~LocalConsent() override;
    LocalConsent(const LocalConsent&) = delete;
    LocalConsent& operator=(const LocalConsent&) = delete;

    double delay = 0.05;  // seconds, unscaled: the form is up a few frames after start-up
    // Runs as each form goes up: it takes the player's attention, as a lost focus does (the
    // host pauses a live run with it).
    std::function<void()> onFormShown;

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) override;
    bool IsConsentFormAvailable() const override;
    void LoadConsentForm(Loaded done) override;
    ConsentStatus consentStatus() const override { return status_; }
    void Pump(double unscaledTime) override;

    bool formOpen() const { return card_ != nullptr; }
    // "accepted", "declined", or nothing before the first answer.
    std::optional<std::string> answer() const;
    // How many forms were put in front of the player.
    int formsShown() const { return formsShown_; }
    // The geography the last update decided on.
    DebugGeography geography() const { return decided_; }

    static constexpr int kInternalError = 1;

  private:
    class Form;
    struct Timed {
        double due;
        std::function<void()> run;
    };

    void After(std::function<void()> run);
    void Show(Done done);
    void Answer(const std::string& answer);
    void Close();
    // The card has left the scene, however it went.
    void Gone();
    void Decide(DebugGeography geography);

    scene::Scene& scene_;
    sqlite3* db_;
    DebugGeography geography_;
    bool debugSettingsAct_;
    ConsentFaults faults_;
    double now_ = 0.0;
    std::vector<Timed> timed_;
    bool updated_ = false;
    DebugGeography decided_ = DebugGeography::Disabled;
    ConsentStatus status_ = ConsentStatus::Unknown;
    std::optional<std::string> answer_;
    Card* card_ = nullptr;
    Done showing_;
    int formsShown_ = 0;
    std::shared_ptr<LocalConsent*> self_;
};

}  // namespace outside
