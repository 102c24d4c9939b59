// JsonWriter: builds one line of JSON (objects, arrays, strings, numbers, booleans).
//
// Used for the --stats line, which scripts and tests parse and compare byte for byte, so the
// output is deterministic: no spaces, keys in the order written, integers exact, doubles in the
// shortest form that reads back to the same double (non-finite ones, which JSON cannot hold, as
// null). Strings are escaped as JSON requires; bytes that are not valid UTF-8 become U+FFFD, so
// the line is always valid JSON. Misuse (a value where a key is due, unbalanced ends) is a
// programming error and is caught by assertions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class JsonWriter {
  public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // Inside an object, before each value.
    JsonWriter& Key(std::string_view key);

    JsonWriter& String(std::string_view value);
    JsonWriter& Int(int64_t value);
    JsonWriter& Uint(uint64_t value);
    JsonWriter& Number(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& str() const { return out_; }

    // The pieces on their own: a quoted, escaped string and a number as Number writes it.
    static std::string Quote(std::string_view text);
    static std::string FormatNumber(double value);

  private:
    void BeforeValue();

    struct Level {
        bool object = false;
        bool empty = true;
    };
    std::string out_;
    std::vector<Level> levels_;
    bool keyWritten_ = false;
};

}  // namespace app
