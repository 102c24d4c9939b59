// JsonWriter: comma placement, string escaping and round-trip number formatting.
#include "app/JsonWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 if it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    size_t length = 0;
    // Four lead bytes narrow this range, and that is what refuses the bad forms: E0 80 80 has a
    // valid lead, but lo is then A0, so its second byte 80 fails.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the bytes after the first are read: a sequence cut short by the end of the
    // text returns 0 here instead of being read past the end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string JsonWriter::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else if (const size_t n = Utf8Length(text, i); n == 0) {
                    out += "\\ufffd";
                } else {
                    out.append(text.substr(i, n));
                    i += n;
                    continue;
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string JsonWriter::FormatNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[32];
    // to_chars ignores the locale and writes no closing NUL, so the string is built from the two
    // pointers. The longest shortest form of a double has 24 characters, which fits the buffer.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    assert(ec == std::errc());
    return std::string(buf, end);
}

// Called first by each method that writes a value, nested objects and arrays included. In an
// object Key has already written the comma, so only the pending key is cleared; in an array the
// comma is written here, before every element but the first.
void JsonWriter::BeforeValue() {
    if (levels_.empty()) {
        assert(out_.empty() && "one value at the top");
        return;
    }
    Level& level = levels_.back();
    if (level.object) {
        assert(keyWritten_ && "a value inside an object needs its key first");
        keyWritten_ = false;
        return;
    }
    if (!level.empty) out_ += ',';
    level.empty = false;
}

// Writes the comma between members and leaves keyWritten_ set until BeforeValue takes it, so two
// keys in a row, or a key outside an object, trip the assertion.
JsonWriter& JsonWriter::Key(std::string_view key) {
    assert(!levels_.empty() && levels_.back().object && !keyWritten_);
    Level& level = levels_.back();
    if (!level.empty) out_ += ',';
    level.empty = false;
    out_ += Quote(key);
    out_ += ':';
    keyWritten_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    // Pushed after BeforeValue, so that the comma or the pending key is settled on the parent's
    // level and not on the new one.
    levels_.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    // A key still waiting for its value may not be closed over: that would leave {"a":} in the
    // output.
    assert(!levels_.empty() && levels_.back().object && !keyWritten_);
    levels_.pop_back();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    levels_.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    assert(!levels_.empty() && !levels_.back().object);
    levels_.pop_back();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    out_ += Quote(value);
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Uint(uint64_t value) {
    BeforeValue();
    // Kept apart from Int because values above the int64_t maximum, such as 18446744073709551615,
    // would not survive the conversion.
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    out_ += FormatNumber(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

}  // namespace app
