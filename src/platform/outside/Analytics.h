// Analytics: what the game tells the outside world about how it is played.
//
// The game holds one Analytics (the engine's) and uses it from the main thread only:
// - CheckDependencies(callback) once at start-up. The check runs on a worker thread and touches
//   no game state; its result waits there until the engine's next Pump(), which runs the
//   callback on the main thread. A not-available result is the callbacks' to tell (the game
//   writes its one error line); only a check nobody waits on is said in the log, once.
// - LogEvent(name) or LogEvent(name, param, value) whenever something worth counting happens.
//   Events never wait for the check: each one is kept the moment it is logged, in the order
//   logged, whether the check has finished, failed or never been asked for.
// - Pump() once a frame, by the engine, before the scene's frame steps.
// Names, parameters and values are outside text: any bytes are kept exactly as given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace outside {

// What a dependency check found.
struct DependencyStatus {
    bool available = false;
    std::string reason;  // why not, when not available
};

class Analytics {
  public:
    using CheckDone = std::function<void(const DependencyStatus&)>;

    virtual ~Analytics() = default;

    // Starts the check on a worker; `done` runs in a later Pump() on the main thread. A call
    // while a check is running waits for that one's result instead of starting another.
    virtual void CheckDependencies(CheckDone done) = 0;
    // Hands a finished check's result to its callbacks. Main thread, once a frame.
    virtual void Pump() = 0;

    virtual void LogEvent(std::string_view name) = 0;
    // At most one parameter per event, with a text value.
    virtual void LogEvent(std::string_view name, std::string_view param,
                          std::string_view value) = 0;
    // Events kept so far (in a database: every row of its table, earlier runs included).
    virtual int64_t EventCount() const = 0;
};

}  // namespace outside
