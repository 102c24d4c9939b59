// SessionBus: a private D-Bus session bus for one test, and a small notification server on it
// that records every Notify call it gets.
//
// PrivateSessionBus starts `dbus-daemon --nofork --print-address` with a config of its own in a
// temporary folder (listening on a socket there, nothing else on the machine sees it), and stops
// it (SIGTERM, then waits for it) and removes the folder at the end. NotificationServer takes
// the name org.freedesktop.Notifications on that bus, answers Notify with ids 1, 2, ... and
// GetServerInformation, and serves on a thread of its own until it is destroyed; log() is one
// line per call received, as a server's log would have it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bustest {

class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        char pattern[] = "/tmp/octaroll-bus-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const std::filesystem::path config = dir_ / "session.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                 "Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/"
                                 "busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << (dir_ / "bus").string()
                              << "</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Its complaints about fd limits and the like are not the test's business.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string configArg = "--config-file=" + config.string();
        const char* argv[] = {"dbus-daemon", "--nofork", "--print-address=1", configArg.c_str(),
                              nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv),
                         environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The daemon prints its address once it listens.
        char c;
        while (pid_ && read(out[0], &c, 1) == 1 && c != '\n')
            address_ += c;
        close(out[0]);
    }
    ~PrivateSessionBus() {
        if (pid_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::string address_;
};

// Sets DBUS_SESSION_BUS_ADDRESS for one test and puts the old value back.
class ScopedBusAddress {
  public:
    explicit ScopedBusAddress(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
        had_ = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~ScopedBusAddress() {
        if (had_)
            setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

  private:
    std::string old_;
    bool had_ = false;
};

struct Received {
    std::string appName;
    uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // strings as they are, bytes as numbers
    int32_t timeout = 0;
};

class NotificationServer {
  public:
    explicit NotificationServer(const std::string& address) {
        if (sd_bus_new(&bus_) < 0) return;
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0) {
            bus_ = sd_bus_flush_close_unref(bus_);
            return;
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                const int r = sd_bus_process(bus_, nullptr);
                if (r < 0) break;
                if (r == 0) sd_bus_wait(bus_, 50'000);
            }
        });
    }
    ~NotificationServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    bool serving() const { return bus_ != nullptr; }
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::string log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

  private:
    static int Notify(sd_bus_message* m, void* self, sd_bus_error*) {
        auto& server = *static_cast<NotificationServer*>(self);
        Received n;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        if (sd_bus_message_read(m, "susss", &app, &n.replacesId, &icon, &summary, &body) < 0)
            return -EINVAL;
        n.appName = app;
        n.appIcon = icon;
        n.summary = summary;
        n.body = body;
        sd_bus_message_enter_container(m, 'a', "s");
        const char* action = nullptr;
        while (sd_bus_message_read(m, "s", &action) > 0)
            n.actions.emplace_back(action);
        sd_bus_message_exit_container(m);
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            char type = 0;
            const char* contents = nullptr;
            sd_bus_message_peek_type(m, &type, &contents);
            sd_bus_message_enter_container(m, 'v', contents);
            if (contents && contents[0] == 'y') {
                uint8_t b = 0;
                sd_bus_message_read(m, "y", &b);
                n.hints[key] = std::to_string(b);
            } else if (contents && contents[0] == 's') {
                const char* s = nullptr;
                sd_bus_message_read(m, "s", &s);
                n.hints[key] = s;
            } else {
                sd_bus_message_skip(m, contents);
                n.hints[key] = "?";
            }
            sd_bus_message_exit_container(m);
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        sd_bus_message_read(m, "i", &n.timeout);
        uint32_t id = 0;
        {
            std::lock_guard lock(server.mutex_);
            server.received_.push_back(n);
            id = static_cast<uint32_t>(server.received_.size());
            server.log_ += "Notify #" + std::to_string(id) + " app=\"" + n.appName + "\" icon=\"" +
                           n.appIcon + "\" summary=\"" + n.summary + "\" body=\"" + n.body + "\"";
            for (const auto& [k, v] : n.hints)
                server.log_ += " " + k + "=" + v;
            server.log_ += " timeout=" + std::to_string(n.timeout) + "\n";
        }
        return sd_bus_reply_method_return(m, "u", id);
    }
    static int Information(sd_bus_message* m, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(m, "ssss", "recorder", "octaroll-tests", "1", "1.2");
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetServerInformation", "", "ssss", Information, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};

    sd_bus* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Received> received_;
    std::string log_;
};

// A private bus named in DBUS_SESSION_BUS_ADDRESS for the test's length, with a server on it.
struct PrivateDesktop {
    PrivateSessionBus bus;
    ScopedBusAddress env{bus.address()};
    NotificationServer server{bus.address()};

    bool ready() { return !bus.address().empty() && server.serving(); }
};

}  // namespace bustest
