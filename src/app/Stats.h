// Stats: the figures of a run, printed by --stats as one JSON object on the last stdout line.
//
// The host fills frames, gameSeconds and seed first; the game adds its own fields after them
// (runs, best score, ...) through the host's stats hooks at exit. Keys keep the order in which
// they were first set; setting a key again replaces its value in place. Values are numbers,
// strings or booleans, never wall-clock readings, so the same seed and input give the same line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace app {

class Stats {
  public:
    using Value = std::variant<bool, int64_t, uint64_t, double, std::string>;

    // Typed setters, so that an int or a string literal never lands in the wrong kind.
    void SetBool(std::string_view key, bool value) { Set(key, Value(value)); }
    void SetInt(std::string_view key, int64_t value) { Set(key, Value(value)); }
    void SetUint(std::string_view key, uint64_t value) { Set(key, Value(value)); }
    void SetNumber(std::string_view key, double value) { Set(key, Value(value)); }
    void SetString(std::string_view key, std::string value) { Set(key, Value(std::move(value))); }

    // Null when the key was never set.
    const Value* Get(std::string_view key) const;
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

    // The JSON object on one line, without the newline.
    std::string ToJson() const;

  private:
    void Set(std::string_view key, Value value);
    std::vector<std::pair<std::string, Value>> entries_;
};

}  // namespace app
