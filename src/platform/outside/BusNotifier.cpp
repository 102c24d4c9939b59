// BusNotifier: one Notify method call per reminder.
#include "platform/outside/BusNotifier.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace outside {

namespace {

constexpr uint64_t kCallTimeoutUsec = 5'000'000;

// Prefers the D-Bus error, which carries a name and perhaps a message. Without one, rc is a
// negative errno, negated for strerror.
std::string Words(int rc, const sd_bus_error* error) {
    if (error && sd_bus_error_is_set(error))
        return std::string(error->name) + ": " + (error->message ? error->message : "");
    return std::strerror(-rc);
}

}  // namespace

BusNotifier::~BusNotifier() {
    if (bus_) sd_bus_flush_close_unref(bus_);
}

// Each step runs only while rc is not negative, so the first failure skips the rest and still
// reaches the shared clean-up at the end.
bool BusNotifier::Show(const ShownNotification& n, std::string& why) {
    if (!bus_) {
        if (const int rc = sd_bus_open_user(&bus_); rc < 0) {
            // Stays null after a failure, so the next Show tries to connect again.
            bus_ = nullptr;
            why = "no session bus: " + Words(rc, nullptr);
            return false;
        }
    }
    sd_bus_message* call = nullptr;
    int rc = sd_bus_message_new_method_call(bus_, &call, "org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications",
                                            "org.freedesktop.Notifications", "Notify");
    if (rc >= 0)
        rc = sd_bus_message_append(call, "susss", n.appName.c_str(), uint32_t{0}, n.appIcon.c_str(),
                                   n.title.c_str(), n.text.c_str());
    // An array with a count of 0: no actions, and no further arguments are read.
    if (rc >= 0) rc = sd_bus_message_append(call, "as", 0);
    // The hints are opened by hand because the image entry is optional.
    if (rc >= 0) rc = sd_bus_message_open_container(call, 'a', "{sv}");
    if (rc >= 0)
        rc = sd_bus_message_append(call, "{sv}", "urgency", "y", static_cast<uint8_t>(n.urgency));
    if (rc >= 0 && !n.imagePath.empty())
        rc = sd_bus_message_append(call, "{sv}", "image-path", "s", n.imagePath.c_str());
    if (rc >= 0) rc = sd_bus_message_close_container(call);
    if (rc >= 0) rc = sd_bus_message_append(call, "i", int32_t{-1});
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (rc >= 0) rc = sd_bus_call(bus_, call, kCallTimeoutUsec, &error, &reply);
    // Must come before the error is freed, as Words reads its name and message.
    if (rc < 0) why = Words(rc, &error);
    sd_bus_error_free(&error);
    // Null when no reply came, which unref accepts.
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return rc >= 0;
}

}  // namespace outside
