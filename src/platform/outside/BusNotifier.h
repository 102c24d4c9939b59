// BusNotifier: shows reminders through the desktop's notification server
// (org.freedesktop.Notifications on the session D-Bus), with sd-bus.
//
// The bus is the session's: DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus. It is
// connected at the first Show and kept. Each Show is one Notify call: the app name, no
// replaced id, the small icon as app_icon, title and text, no actions, the hints "urgency"
// (byte) and "image-path" (the large icon) when there is one, and the server's default timeout;
// it waits up to five seconds for the server's answer. No bus, no server or a refusal: false
// with why (sd-bus's words). Main thread only.
#pragma once

#include "platform/outside/NotificationBus.h"

struct sd_bus;

namespace outside {

class BusNotifier : public NotificationBus {
  public:
    BusNotifier() = default;
    ~BusNotifier() override;
    BusNotifier(const BusNotifier&) = delete;
    BusNotifier& operator=(const BusNotifier&) = delete;

    bool Show(const ShownNotification& notification, std::string& why) override;

  private:
    sd_bus* bus_ = nullptr;
};

}  // namespace outside
