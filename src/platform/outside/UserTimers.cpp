// UserTimers: systemd-run and systemctl with fixed argument lists.
#include "platform/outside/UserTimers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/log/Log.h"

// Handed to posix_spawnp so that the child gets this process's environment, where the systemd
// tools find the user's session (XDG_RUNTIME_DIR).
extern char** environ;

namespace outside {

// Blocks until the child ends. why is also filled for a non-zero exit code, and is left untouched
// on 0.
int SpawnRunner::Run(const std::vector<std::string>& argv, std::string& why) {
    if (argv.empty()) {
        why = "nothing to run";
        return -1;
    }
    // The pointers borrow argv's strings, which outlive the call. The const_cast only meets
    // posix_spawnp's signature, which does not modify them.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is not redirected, so the tool's own messages still go where this process's
    // do.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the text comes from rc and not from errno.
    if (rc != 0) {
        why = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again avoids reporting a failure while the child
    // still runs and leaving it unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = std::string("waiting for ") + argv[0] + ": " + std::strerror(errno);
            return -1;
        }
    // A child killed by a signal has no exit code to return.
    if (!WIFEXITED(status)) {
        why = argv[0] + " did not finish";
        return -1;
    }
    if (WEXITSTATUS(status) != 0)
        why = argv[0] + " said no (" + std::to_string(WEXITSTATUS(status)) + ")";
    return WEXITSTATUS(status);
}

UserTimers::UserTimers(std::filesystem::path program, std::filesystem::path dataFolder,
                       std::unique_ptr<CommandRunner> runner, std::function<bool()> available)
    : program_(std::move(program)),
      dataFolder_(std::move(dataFolder)),
      runner_(std::move(runner)),
      available_(std::move(available)) {}

// With the error_code overload a missing path or a failed lookup gives false instead of throwing.
bool UserTimers::HasUserManager() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "systemd" / "private", ec);
}

// An empty function counts as not available; calling it would throw.
bool UserTimers::Available() {
    return available_ && available_();
}

// Cancel rebuilds the name that Request used, perhaps in a later run, so the result must stay the
// same for the same folder and id. The path is hashed as spelled: another spelling of the same
// folder gives other units.
std::string UserTimers::UnitName(int32_t id) const {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : dataFolder_.string()) {
        // Without the cast, a byte from 0x80 up could be sign-extended and change the upper bits
        // of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string("octaroll-reminder-") + hex + "-" + std::to_string(id);
}

// utc is in seconds since 1970; 86400 becomes "1970-01-02 00:00:00 UTC". Naming the zone keeps the
// moment independent of the device's time zone.
bool UserTimers::Request(int32_t id, int64_t utc, std::string& why) {
    const auto t = static_cast<std::time_t>(utc);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[40];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &tm);
    // Each element reaches the program as one argument, so spaces in paths need no quoting. The
    // "--" ends systemd-run's own options; what follows belongs to the started program.
    const std::vector<std::string> argv = {"systemd-run",
                                           "--user",
                                           "--quiet",
                                           "--no-block",
                                           "--collect",
                                           "--unit=" + UnitName(id),
                                           "--description=Octaroll reminder",
                                           std::string("--on-calendar=") + when,
                                           "--",
                                           program_.string(),
                                           "--deliver-reminders",
                                           "--data-dir",
                                           dataFolder_.string()};
    return runner_->Run(argv, why) == 0;
}

// Stops only the .timer unit, so a delivery already running in the service of the same name goes
// on. A failure is just logged, since a timer that has fired may already be gone.
void UserTimers::Cancel(int32_t id) {
    std::string why;
    if (runner_->Run(
            {"systemctl", "--user", "--quiet", "--no-block", "stop", UnitName(id) + ".timer"},
            why) != 0)
        logging::Info("reminders: no timer to stop for reminder " + std::to_string(id) + " (" +
                      why + ")");
}

}  // namespace outside
