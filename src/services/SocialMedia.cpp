// SocialMedia: the application's address first, then the web page.
#include "services/SocialMedia.h"

#include "platform/Engine.h"

// Both page methods go through OpenPair, which opens the first address, reads the scene clock on
// either side of that call to decide on the second, and does nothing without an opener.
void SocialMedia::OpenFacebookPage() {
    OpenPair(facebookAppID, facebookProfile);
}

void SocialMedia::OpenTwitterPage() {
    OpenPair(twitterAppUserURL, twitterProfile);
}

void SocialMedia::OpenPair(const std::string& app, const std::string& web) {
    outside::Opener* opener = engine().opener.get();
    if (!opener) return;
    const double before = engine().clock.time();
    opener->Open(app);
    const double after = engine().clock.time();
    if (after - before <= 1.0) opener->Open(web);
}
