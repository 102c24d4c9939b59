// Consent: the privacy-consent service: whether the player must be asked, and the form that asks.
//
// The game holds one (the engine's, set by the host) and calls it from the main thread:
//   RequestConsentInfoUpdate(parameters, done)  learns whether consent is needed here
//   IsConsentFormAvailable()                    after an update: whether there is a form
//   LoadConsentForm(done)                       hands out a form to show
//   consentStatus()                             unknown 0, not required 1, required 2, obtained 3
//   form->Show(done)                            puts the form in front of the player; done runs
//                                               when it is closed, answered or not
// Every `done` runs later, from Pump (called by the engine once a frame in phase 1 with the
// unscaled time), on the main thread; never inside the call that started it. A failure is a
// FormError with the service's code and words.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace outside {

struct FormError {
    int code = 0;
    std::string message;
};
using MaybeFormError = std::optional<FormError>;

enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography : int { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

class ConsentForm {
  public:
    virtual ~ConsentForm() = default;
    virtual void Show(std::function<void(MaybeFormError)> done) = 0;
};

class ConsentService {
  public:
    using Done = std::function<void(MaybeFormError)>;
    using Loaded = std::function<void(std::shared_ptr<ConsentForm>, MaybeFormError)>;

    virtual ~ConsentService() = default;

    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          Done done) = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual void LoadConsentForm(Loaded done) = 0;
    virtual ConsentStatus consentStatus() const = 0;

    virtual void Pump(double unscaledTime) = 0;
};

}  // namespace outside
