// SocialMedia: opens the maker's social pages from the main menu's buttons.
//
// OpenFacebookPage opens facebookAppID (the application's own address) and then, if at most a
// second of scene time has passed meanwhile (always: both readings fall in one frame),
// facebookProfile (the web page); OpenTwitterPage does the same with twitterAppUserURL and
// twitterProfile. The opener skips an application-scheme address whose scheme config.toml does
// not list, so on the desktop only the web page opens. Bound to "FacebookButton" and
// "TwitterButton".
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"

class SocialMedia : public scene::Behaviour {
  public:
    std::string facebookAppID;
    std::string facebookProfile;
    std::string twitterAppUserURL;
    std::string twitterProfile;

    void OpenFacebookPage();
    void OpenTwitterPage();

  private:
    void OpenPair(const std::string& app, const std::string& web);
};
