// Rate: opens the maker's pages from the main menu's rating buttons.
//
// OpenAppPage opens androidAppURL, OpenTwAppPage opens twUrl, through the engine's opener (an
// application-scheme address opens only where config.toml lists its scheme). iosAppURL is kept
// for the scene and opened by nothing. Bound to "RateButton" and "TwitterRateButton".
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"

class Rate : public scene::Behaviour {
  public:
    std::string iosAppURL;
    std::string androidAppURL;
    std::string twUrl;

    void OpenAppPage();
    void OpenTwAppPage();
};
