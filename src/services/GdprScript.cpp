// GdprScript: the consent steps at start-up, each completion handing on to the next.
#include "services/GdprScript.h"

#include <string>

#include "platform/Engine.h"
#include "platform/log/Log.h"

namespace {

void LogError(const char* step, const outside::FormError& error) {
    logging::Error("consent: " + std::string(step) + " failed: " + error.message + " (code " +
                   std::to_string(error.code) + ")");
}

}  // namespace

// Wraps a callback so that it runs only while alive_ still has its owner. The callbacks passed in
// capture a bare this, which may dangle by the time the service answers. The return type is
// deduced, so this definition has to stay above the methods that call it.
template <class F>
auto GdprScript::Guarded(F f) {
    // The capture is weak on purpose: a shared copy would keep the flag alive by itself and the
    // check could never fail.
    return [alive = std::weak_ptr<bool>(alive_), f](auto&&... args) {
        if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
}

// alive_ is the one strong reference, so dropping it turns every answer still pending into a
// no-op.
void GdprScript::OnDestroy() {
    alive_.reset();
}

void GdprScript::Start() {
    outside::ConsentService* consent = engine().consent.get();
    if (!consent) return;
    outside::ConsentDebugSettings debugSettings;
    debugSettings.debugGeography = outside::DebugGeography::EEA;
    debugSettings.testDeviceHashedIds = {""};
    outside::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.consentDebugSettings = debugSettings;
    consent->RequestConsentInfoUpdate(
        request, Guarded([this](outside::MaybeFormError e) { OnConsentInfoUpdated(e); }));
}

// An empty error means success. When no form is available the chain ends here without a log entry.
void GdprScript::OnConsentInfoUpdated(outside::MaybeFormError error) {
    if (error) return LogError("the consent information update", *error);
    if (engine().consent->IsConsentFormAvailable()) LoadConsentForm();
}

void GdprScript::LoadConsentForm() {
    engine().consent->LoadConsentForm(
        Guarded([this](std::shared_ptr<outside::ConsentForm> form, outside::MaybeFormError e) {
            OnLoadConsentForm(std::move(form), e);
        }));
}

void GdprScript::OnLoadConsentForm(std::shared_ptr<outside::ConsentForm> form,
                                   outside::MaybeFormError error) {
    if (error) return LogError("loading the consent form", *error);
    // Stored before the status check, so the form is held even when it is not shown; a later load
    // replaces it.
    _consentForm = std::move(form);
    if (engine().consent->consentStatus() != outside::ConsentStatus::Required) return;
    // Once a launch: a form closed without an answer waits for the next one.
    if (_formShown) return;
    // Set before Show, so that a completion running inside that call, and the reload it starts,
    // already finds the flag up and cannot show a second form.
    _formShown = true;
    _consentForm->Show(Guarded([this](outside::MaybeFormError e) { OnShowForm(e); }));
}

void GdprScript::OnShowForm(outside::MaybeFormError error) {
    if (error) return LogError("showing the consent form", *error);
    // This leads back to OnLoadConsentForm, which stores the fresh form and returns at the status
    // check or at _formShown, so the cycle ends after one reload.
    LoadConsentForm();
}
