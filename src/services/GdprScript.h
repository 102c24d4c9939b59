// GdprScript: asks the consent service, when the scene starts, whether the player must consent,
// and shows its form when consent is required.
//
// Before its first frame it asks for an update of the consent information (under-age tag off,
// debug settings: geography EEA and one empty test-device id; the service decides whether debug
// settings act). Then: a form available is loaded; a loaded form is kept and shown while the
// status is required; after a showing a fresh form is loaded again. A form is shown at most
// once per launch, so one closed without an answer does not come straight back. Every error the
// service reports is logged as an error with its code and words, and consent handling stops
// there; the game goes on. Without a consent service nothing happens.
#pragma once

#include <memory>

#include "platform/outside/Consent.h"
#include "platform/scene/Behaviour.h"

class GdprScript : public scene::Behaviour {
  public:
    void Start() override;
    void OnDestroy() override;

    void OnConsentInfoUpdated(outside::MaybeFormError error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<outside::ConsentForm> form,
                           outside::MaybeFormError error);
    void OnShowForm(outside::MaybeFormError error);

  private:
    std::shared_ptr<outside::ConsentForm> _consentForm;
    bool _formShown = false;  // this launch
    // The service's answers reach the behaviour only while it exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    template <class F>
    auto Guarded(F f);
};
