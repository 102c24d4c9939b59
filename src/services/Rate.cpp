// Rate: one address per button.
#include "services/Rate.h"

#include "platform/Engine.h"

void Rate::OpenAppPage() {
    if (engine().opener) engine().opener->Open(androidAppURL);
}

void Rate::OpenTwAppPage() {
    if (engine().opener) engine().opener->Open(twUrl);
}
