// JsonReader: a strict little JSON reader for the tests, independent of the writer under test.
//
// Read() returns nullopt for anything that is not exactly one valid JSON text (trailing
// characters, bare control characters, bad escapes, lone surrogates, invalid numbers). Strings
// are decoded to UTF-8, so a writer's output can be compared with what it was given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testjson {

// Parses one JSON text into a tree of Value nodes by recursive descent. Read puts a Reader over
// the caller's text, and ParseValue picks a parser from the next character; arrays and objects
// call it again for their contents. The parsers share the position i_, which only moves forward,
// past what they accept. A false goes straight up to Read, which drops the half-built tree, so no
// parser restores i_ or its output on failure.
struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // strings, and the number as written
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;  // in the order written

    const Value* Member(std::string_view key) const {
        // Searches in written order: with {"a":1,"a":2} the first "a" is returned, though both
        // stay in members. The pointer reaches into this Value and must not outlive it.
        for (const auto& [k, v] : members)
            if (k == key) return &v;
        return nullptr;
    }
};

class Reader {
  public:
    static std::optional<Value> Read(std::string_view text) {
        Reader r(text);
        Value v;
        r.Space();
        if (!r.ParseValue(v)) return std::nullopt;
        r.Space();
        // Whatever is left after one value makes the text invalid: "1 2" fails here, and so does
        // "01", as ParseNumber stops after a leading 0.
        if (r.i_ != r.s_.size()) return std::nullopt;
        return v;
    }

  private:
    explicit Reader(std::string_view s) : s_(s) {}

    bool More() const { return i_ < s_.size(); }
    // The '\0' given at the end matches none of the characters the parsers look for, so they can
    // Peek without a bounds check.
    char Peek() const { return More() ? s_[i_] : '\0'; }
    void Space() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++i_;
    }
    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "tru" compares unequal and i_ stays
        // where it was.
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    // Expects leading space already skipped and v newly made: null sets nothing and false sets
    // only the type, both relying on Value's defaults. An end of text or a stray character falls
    // to ParseNumber, which rejects it.
    bool ParseValue(Value& v) {
        switch (Peek()) {
            case '{':
                return ParseObject(v);
            case '[':
                return ParseArray(v);
            case '"':
                v.type = Value::Type::String;
                return ParseString(v.text);
            case 't':
                v.type = Value::Type::Bool;
                v.boolean = true;
                return Literal("true");
            case 'f':
                v.type = Value::Type::Bool;
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return ParseNumber(v);
        }
    }

    bool ParseObject(Value& v) {
        v.type = Value::Type::Object;
        ++i_;
        Space();
        if (Peek() == '}') return ++i_, true;
        // A comma leads back to the demand for a key, so {"a":1,} fails, while {} has already
        // returned above.
        while (true) {
            std::string key;
            Space();
            if (Peek() != '"' || !ParseString(key)) return false;
            Space();
            if (Peek() != ':') return false;
            ++i_;
            Space();
            Value member;
            if (!ParseValue(member)) return false;
            v.members.emplace_back(std::move(key), std::move(member));
            Space();
            if (Peek() == ',') {
                ++i_;
                continue;
            }
            if (Peek() == '}') return ++i_, true;
            return false;
        }
    }

    bool ParseArray(Value& v) {
        v.type = Value::Type::Array;
        ++i_;
        Space();
        if (Peek() == ']') return ++i_, true;
        while (true) {
            Space();
            Value item;
            // After a comma a value must follow: in [1,] this meets the ] and fails.
            if (!ParseValue(item)) return false;
            v.items.push_back(std::move(item));
            Space();
            if (Peek() == ',') {
                ++i_;
                continue;
            }
            if (Peek() == ']') return ++i_, true;
            return false;
        }
    }

    bool ParseNumber(Value& v) {
        const size_t start = i_;
        const auto digits = [&] {
            const size_t from = i_;
            while (More() && Peek() >= '0' && Peek() <= '9')
                ++i_;
            return i_ - from;
        };
        if (Peek() == '-') ++i_;
        // A leading 0 ends the whole part: 0.5 goes on to its fraction, but in 01 the 1 is left
        // for the caller, which has no use for it.
        if (Peek() == '0')
            ++i_;
        else if (digits() == 0)
            return false;
        if (Peek() == '.') {
            ++i_;
            if (digits() == 0) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            if (digits() == 0) return false;
        }
        v.type = Value::Type::Number;
        // The text is kept beside the double because a large integer can lose digits there. The
        // copy also gives strtod the terminating null that a string_view lacks.
        v.text = std::string(s_.substr(start, i_ - start));
        v.number = std::strtod(v.text.c_str(), nullptr);
        return true;
    }

    // Reads exactly four hex digits, the highest first, making room for each by a shift of 4 bits:
    // 20AC grows as 2, 20, 20A, 20AC.
    bool Hex4(uint32_t& out) {
        if (i_ + 4 > s_.size()) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= c - '0';
            else if (c >= 'a' && c <= 'f')
                out |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                out |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }

    // The first byte carries the length mark and the top bits, each later byte six more bits under
    // 0x80. U+20AC takes the three-byte branch and gives E2 82 AC.
    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool ParseString(std::string& out) {
        ++i_;  // the opening quote
        while (More()) {
            // Unsigned, because as a signed char a UTF-8 byte such as 0xC3 would be negative and
            // fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (!More()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    // A low surrogate may only be the second half of a pair, and that half is read
                    // below.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        // Each half gives ten bits: D83C DFB2 becomes 0x10000 + (0x3C << 10) +
                        // 0x3B2 = 0x1F3B2.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace testjson
