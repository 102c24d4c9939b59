// Script: the line parser for input scripts and their stable time order.
#include "app/Script.h"

#include "platform/file/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

namespace {

// The carriage return counts as a blank, so a file with CRLF line ends parses like one with LF.
// The newline is absent because Parse splits on it first.
constexpr std::string_view Blanks = " \t\r\v\f";
constexpr std::string_view Verbs = R"("press", "release", "click", "touch" or "quit")";

// Returns a view into s, not a copy, so the text behind s must outlive the result. Text made only
// of blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// Hands out the words of one line, and the rest of it on request.
class Words {
  public:
    // rest_ is kept trimmed at both ends. A word therefore starts at its first character, and an
    // empty word from Next means that the line is used up.
    explicit Words(std::string_view line) : rest_(Trim(line)) {}
    std::string_view Next() {
        // The last word has no blank after it, so the search gives npos; clamped to the size, it
        // is a valid start for the substr below, which would throw on npos.
        const size_t end = std::min(rest_.find_first_of(Blanks), rest_.size());
        const std::string_view word = rest_.substr(0, end);
        rest_ = Trim(rest_.substr(end));
        return word;
    }
    // Keeps the blanks between words, which lets a click name such as "Play Again" through whole.
    // Next returns an empty word afterwards.
    std::string_view Rest() {
        const std::string_view all = rest_;
        rest_ = {};
        return all;
    }

  private:
    std::string_view rest_;
};

std::string Found(std::string_view word) {
    if (word.empty()) return "found the end of the line";
    return "found \"" + std::string(word) + "\"";
}

// Digits with an optional fraction (and, when allowed, a leading minus); no exponents, no
// "inf": a script is written by hand and should read as plain numbers.
bool ParseDecimal(std::string_view text, bool allowNegative, double& value) {
    // This copy without the minus is only for checking the form; from_chars below reads the full
    // text, sign included.
    std::string_view digits = text;
    if (allowNegative && digits.starts_with('-')) digits.remove_prefix(1);
    const size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    const auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // ".5" and "5." pass, as one side of the dot is enough, but "", "." and "-" hold no digit and
    // fail.
    if (whole.empty() && fraction.empty()) return false;
    // Refuses what from_chars would accept, such as "1e3" and "inf". "1.2.3" fails too, because
    // its second dot falls in the fraction.
    if (!allDigits(whole) || !allDigits(fraction)) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Well-formed digits can still be too large for a double, which from_chars reports through ec.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// from_chars would take a minus, so the first character is checked as well, which refuses even
// "-0". "3x" fails because parsing stops before the end, and a number beyond the range of int
// fails through ec.
bool ParseFinger(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && text.front() != '-' && ec == std::errc() && ptr == end;
}

// Parses one line that is not blank. Returns the problem, or an empty string.
std::string ParseLine(std::string_view line, ScriptCommand& command) {
    // The words are taken strictly from left to right, and the first one that does not fit ends
    // the parse. command may be half filled by then, so it is usable only when the returned string
    // is empty.
    Words words(line);
    const std::string_view at = words.Next();
    if (at != "at") return "expected \"at\" and a time at the start of the line, " + Found(at);

    const std::string_view time = words.Next();
    if (!ParseDecimal(time, false, command.time))
        return "expected a time in seconds (a non-negative decimal such as 1.5) after \"at\", " +
               Found(time);

    const std::string_view verb = words.Next();
    using Kind = ScriptCommand::Kind;
    if (verb == "press" || verb == "release") {
        command.kind = verb == "press" ? Kind::Press : Kind::Release;
        const std::string_view key = words.Next();
        // A missing key arrives here as an empty word, which IsKeyName refuses, so it needs no
        // check of its own.
        if (!Script::IsKeyName(key))
            return "expected a key name after \"" + std::string(verb) +
                   "\" (left, right, up, down, space, escape, return, a-z, 0-9 or f11), " +
                   Found(key);
        command.name = key;
    } else if (verb == "click") {
        command.kind = Kind::Click;
        // Takes the remainder of the line, so nothing is left for the check for extra words at the
        // end.
        const std::string_view object = words.Rest();
        if (object.empty())
            return "expected the name of a UI object after \"click\", " + Found(object);
        command.name = object;
    } else if (verb == "touch") {
        command.kind = Kind::Touch;
        const std::string_view finger = words.Next();
        if (!ParseFinger(finger, command.fingerId))
            return "expected a finger number (0, 1, ...) after \"touch\", " + Found(finger);
        double xy[2] = {0.0, 0.0};
        for (int axis = 0; axis < 2; ++axis) {
            const std::string_view coordinate = words.Next();
            // Unlike the time, a position may be negative.
            if (!ParseDecimal(coordinate, true, xy[axis]))
                return std::string("expected the ") + (axis == 0 ? "x" : "y") +
                       " position in pixels after \"touch\", " + Found(coordinate);
        }
        command.position = glm::vec2(static_cast<float>(xy[0]), static_cast<float>(xy[1]));
        const std::string_view phase = words.Next();
        if (phase == "began")
            command.phase = input::TouchPhase::Began;
        else if (phase == "moved")
            command.phase = input::TouchPhase::Moved;
        else if (phase == "ended")
            command.phase = input::TouchPhase::Ended;
        else
            return R"(expected "began", "moved" or "ended" after the position, )" + Found(phase);
    } else if (verb == "quit") {
        command.kind = Kind::Quit;
    } else {
        return "expected " + std::string(Verbs) + " after the time, " + Found(verb);
    }

    // Catches leftovers for the verbs that take a fixed number of words: "at 1 press a b" is
    // refused for its "b".
    if (const std::string_view extra = words.Next(); !extra.empty())
        return "expected the end of the line after \"" + std::string(verb) + "\", " + Found(extra);
    return {};
}

}  // namespace

// Case matters: "a" and "space" are keys, "A" and "Space" are not.
bool Script::IsKeyName(std::string_view key) {
    static constexpr std::string_view named[] = {"left",  "right",  "up",     "down",
                                                 "space", "escape", "return", "f11"};
    if (std::find(std::begin(named), std::end(named), key) != std::end(named)) return true;
    return key.size() == 1 &&
           ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'));
}

// Stops at the first bad line and returns only its message, never a partial script.
Result<Script> Script::Parse(std::string_view text, std::string fileName) {
    Script script;
    script.fileName_ = std::move(fileName);
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Skips the newline too, but the last line may lack one: for "at 1 quit", end is 9 and so
        // is the size, and removing 10 characters would be undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;

        // The cut comes before the trim, so blanks in front of a trailing comment go as well. A
        // "#" starts a comment wherever it stands, so a click name cannot contain one.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        ScriptCommand command;
        command.line = lineNumber;
        if (std::string problem = ParseLine(line, command); !problem.empty())
            return Result<Script>::Fail(script.fileName_ + ":" + std::to_string(lineNumber) + ": " +
                                        problem);
        script.commands_.push_back(std::move(command));
    }
    // ScriptSource walks the commands with a cursor and stops at the first that is not due, so
    // they must ascend in time. Each command stored its line number before the sort, so later
    // messages still point at the right line.
    std::stable_sort(
        script.commands_.begin(), script.commands_.end(),
        [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return script;
}

Result<Script> Script::Load(const std::filesystem::path& file) {
    Result<std::string> text = platform::ReadTextFile(file, "script", kMaxBytes);
    if (!text) return Result<Script>::Fail(text.error());
    return Parse(*text, file.string());
}

bool Script::hasQuit() const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Quit; });
}

}  // namespace app
