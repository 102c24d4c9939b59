// UserTimers: a timer per reminder in the user's own service manager (systemd's user instance),
// which starts `<program> --deliver-reminders --data-dir <folder>` when it is due.
//
// Every request is one run of systemd-run with a fixed argument list, never through a shell:
//   systemd-run --user --quiet --no-block --collect --unit=<unit> --description=Octaroll reminder
//     --on-calendar=<YYYY-MM-DD HH:MM:SS> UTC -- <program> --deliver-reminders --data-dir <folder>
// and every cancel one run of
//   systemctl --user --quiet --no-block stop <unit>.timer
// The unit is "octaroll-reminder-<8 hex digits of the data folder's path>-<id>", so that two
// data folders' reminders never share one. A transient timer that has fired is collected by the
// manager. Available() asks whether the session has a user manager (its private socket in
// $XDG_RUNTIME_DIR/systemd/); tests give another answer and a recording runner. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outside/NotificationBus.h"

namespace outside {

// Starts a program with an argument list and waits for it; returns its exit code, or -1 with
// why when it could not be started or did not exit normally.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    virtual int Run(const std::vector<std::string>& argv, std::string& why) = 0;
};

// posix_spawnp (a PATH search for argv[0]), standard input and output on /dev/null.
class SpawnRunner : public CommandRunner {
  public:
    int Run(const std::vector<std::string>& argv, std::string& why) override;
};

class UserTimers : public ReminderTimers {
  public:
    UserTimers(std::filesystem::path program, std::filesystem::path dataFolder,
               std::unique_ptr<CommandRunner> runner = std::make_unique<SpawnRunner>(),
               std::function<bool()> available = HasUserManager);

    bool Available() override;
    bool Request(int32_t id, int64_t utc, std::string& why) override;
    void Cancel(int32_t id) override;

    std::string UnitName(int32_t id) const;
    static bool HasUserManager();

  private:
    std::filesystem::path program_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<CommandRunner> runner_;
    std::function<bool()> available_;
};

}  // namespace outside
