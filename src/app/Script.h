// Script: an input script, read and checked in full before anything runs.
//
// One command per line; "#" starts a comment (whole line or trailing); blank lines are skipped.
//   at T press KEY                      T: unscaled seconds since start, a non-negative decimal
//   at T release KEY                    KEY: left right up down space escape return a..z 0..9 f11
//   at T click OBJECT                   the rest of the line names a UI object (spaces allowed)
//   at T touch ID X Y began|moved|ended ID: a finger number; X, Y: pixels, bottom-left origin
//   at T quit
// Lines need not be in time order: commands are sorted by time, and those with the same time
// keep their order in the file. A mistake is reported as "<file>:<line>: <what was expected>".
// Load reads only a regular file of at most kMaxBytes (platform/file/TextFile.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/Result.h"
#include "platform/input/Input.h"

namespace app {

struct ScriptCommand {
    enum class Kind { Press, Release, Click, Touch, Quit };

    double time = 0.0;
    int line = 0;  // 1-based, for messages
    Kind kind = Kind::Quit;
    std::string name;  // the key (press, release) or the UI object (click)
    int fingerId = 0;
    glm::vec2 position{0.0f};
    input::TouchPhase phase = input::TouchPhase::Began;
};

class Script {
  public:
    // A script is written by hand: anything larger is a mistaken path.
    static constexpr size_t kMaxBytes = 8u << 20;

    Script() = default;

    // fileName is used in messages only.
    static Result<Script> Parse(std::string_view text, std::string fileName);
    static Result<Script> Load(const std::filesystem::path& file);

    // The key names that press and release accept.
    static bool IsKeyName(std::string_view key);

    const std::string& fileName() const { return fileName_; }
    // In time order (stable).
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    bool hasQuit() const;

  private:
    std::string fileName_;
    std::vector<ScriptCommand> commands_;
};

}  // namespace app
