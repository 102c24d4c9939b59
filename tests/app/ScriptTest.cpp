// ScriptTest: the script parser's commands, its messages and its time order.
#include "app/Script.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace {

using Kind = app::ScriptCommand::Kind;
using input::TouchPhase;

// Parses a text that should hold exactly one command. Otherwise it records a failure and returns a
// default command, so the caller's checks go on without reading an empty list.
app::ScriptCommand ParseOne(const std::string& line) {
    const auto script = app::Script::Parse(line, "run.txt");
    EXPECT_TRUE(script) << script.error();
    if (!script || script->commands().size() != 1) {
        ADD_FAILURE() << "expected one command from: " << line;
        return {};
    }
    return script->commands().front();
}

TEST(Script, ParsesEachCommand) {
    auto c = ParseOne("at 1.5 press left");
    EXPECT_EQ(c.kind, Kind::Press);
    EXPECT_DOUBLE_EQ(c.time, 1.5);
    EXPECT_EQ(c.name, "left");

    c = ParseOne("at 2 release f11");
    EXPECT_EQ(c.kind, Kind::Release);
    EXPECT_EQ(c.name, "f11");

    // The digits before the point may be left out, and "3." below leaves out those after it.
    // Spaces around the name are dropped.
    c = ParseOne("at .25 click   Play Button  ");
    EXPECT_EQ(c.kind, Kind::Click);
    EXPECT_DOUBLE_EQ(c.time, 0.25);
    EXPECT_EQ(c.name, "Play Button");  // the rest of the line, inner spaces kept

    // Positions may be negative, unlike the time and the finger number, which are refused with a
    // minus sign in the table below.
    c = ParseOne("at 3. touch 1 -10.5 300 moved");
    EXPECT_EQ(c.kind, Kind::Touch);
    EXPECT_DOUBLE_EQ(c.time, 3.0);
    EXPECT_EQ(c.fingerId, 1);
    EXPECT_EQ(c.position, glm::vec2(-10.5f, 300.0f));
    EXPECT_EQ(c.phase, TouchPhase::Moved);

    EXPECT_EQ(ParseOne("at 0 touch 0 1 2 began").phase, TouchPhase::Began);
    EXPECT_EQ(ParseOne("at 0 touch 0 1 2 ended").phase, TouchPhase::Ended);
    // Tabs count as blank space at both ends of the line.
    EXPECT_EQ(ParseOne("\tat 9 quit\t").kind, Kind::Quit);
}

TEST(Script, AcceptsEveryKeyNameAndNoOther) {
    for (const char* key :
         {"left", "right", "up", "down", "space", "escape", "return", "a", "z", "0", "9", "f11"})
        EXPECT_TRUE(app::Script::IsKeyName(key)) << key;
    // Names are matched exactly and in lower case. A single character is accepted only from a-z
    // and 0-9, so "-" and "ä" fail, and f11 is the one function key here that passes.
    for (const char* key : {"", "A", "Left", "f1", "f12", "enter", "aa", "-", "ä"})
        EXPECT_FALSE(app::Script::IsKeyName(key)) << key;
}

// One row of the table below. The message is the complete error with its "run.txt:LINE: " prefix,
// so the expected line number is part of the text.
struct BadLine {
    // Both fields are std::string because many rows join their message from the shared pieces
    // below.
    std::string text;
    std::string message;
};

class ScriptRejects : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptRejects, NamingFileLineAndWhatWasExpected) {
    const auto script = app::Script::Parse(GetParam().text, "run.txt");
    // Stops here when the text was accepted, since there would be no error to compare.
    ASSERT_FALSE(script);
    EXPECT_EQ(script.error(), GetParam().message);
}

// The pieces of wording that several messages share. When the parser's list of commands or keys
// changes, these strings change once and the rows follow.
const std::string Verbs = R"("press", "release", "click", "touch" or "quit")";
const std::string Keys = "(left, right, up, down, space, escape, return, a-z, 0-9 or f11)";
// Ends with "after", so each row adds the quoted word and what was found, as in: after "at", found
// "-1".
const std::string Time = "expected a time in seconds (a non-negative decimal such as 1.5) after";

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRejects,
    ::testing::Values(
        BadLine{"# a comment\n\nat 1 quit\nat 2 jump",
                "run.txt:4: expected " + Verbs + " after the time, found \"jump\""},
        BadLine{"press left",
                R"(run.txt:1: expected "at" and a time at the start of the line, found "press")"},
        BadLine{"at", "run.txt:1: " + Time + " \"at\", found the end of the line"},
        BadLine{"at -1 quit", "run.txt:1: " + Time + " \"at\", found \"-1\""},
        BadLine{"at 1e3 quit", "run.txt:1: " + Time + " \"at\", found \"1e3\""},
        BadLine{"at inf quit", "run.txt:1: " + Time + " \"at\", found \"inf\""},
        BadLine{"at . quit", "run.txt:1: " + Time + " \"at\", found \".\""},
        BadLine{"at 1",
                "run.txt:1: expected " + Verbs + " after the time, found the end of the line"},
        BadLine{"at 1 press", "run.txt:1: expected a key name after \"press\" " + Keys +
                                  ", found the end of the line"},
        BadLine{"at 1 release jump",
                "run.txt:1: expected a key name after \"release\" " + Keys + ", found \"jump\""},
        BadLine{"at 1 click # the button",
                "run.txt:1: expected the name of a UI object after \"click\", found the end of "
                "the line"},
        BadLine{"at 1 touch x 1 2 began",
                R"(run.txt:1: expected a finger number (0, 1, ...) after "touch", found "x")"},
        BadLine{"at 1 touch -1 1 2 began",
                R"(run.txt:1: expected a finger number (0, 1, ...) after "touch", found "-1")"},
        BadLine{"at 1 touch 0 left 2 began",
                R"(run.txt:1: expected the x position in pixels after "touch", found "left")"},
        BadLine{"at 1 touch 0 1",
                "run.txt:1: expected the y position in pixels after \"touch\", found the end of "
                "the line"},
        BadLine{
            "at 1 touch 0 1 2 lifted",
            R"(run.txt:1: expected "began", "moved" or "ended" after the position, found "lifted")"},
        BadLine{"at 1 quit now",
                R"(run.txt:1: expected the end of the line after "quit", found "now")"},
        BadLine{"at 1 press a b",
                R"(run.txt:1: expected the end of the line after "press", found "b")"},
        // Windows line endings count lines the same way.
        BadLine{"at 1 quit\r\n\r\nat 2 fly\r\n",
                "run.txt:3: expected " + Verbs + " after the time, found \"fly\""}));

TEST(Script, SkipsCommentsAndBlankLines) {
    const auto script = app::Script::Parse(
        "# warm-up\n"
        "\n"
        "   \n"
        "at 1 press space   # jump\n"
        "   # indented comment\n"
        "at 1.5 release space#no space before the hash\n",
        "run.txt");
    ASSERT_TRUE(script) << script.error();
    // The checks below index the two commands, so any other count has to stop the test.
    ASSERT_EQ(script->commands().size(), 2u);
    EXPECT_EQ(script->commands()[0].line, 4);
    EXPECT_EQ(script->commands()[1].line, 6);
    // A "#" directly after a word ends it, so the name is "space" without the comment.
    EXPECT_EQ(script->commands()[1].name, "space");
    EXPECT_FALSE(script->hasQuit());
}

TEST(Script, SortsByTimeKeepingFileOrderForEqualTimes) {
    const auto small = app::Script::Parse(
        "at 2 press b\n"
        "at 1 press a\n"
        "at 2 release b\n"
        "at 0.5 quit\n"
        "at 1 release a\n"
        "at 2 press c\n",
        "run.txt");
    ASSERT_TRUE(small) << small.error();
    std::vector<int> lines;
    for (const auto& c : small->commands())
        lines.push_back(c.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 2, 5, 1, 3, 6}));
    EXPECT_TRUE(small->hasQuit());

    // Long enough that an unstable sort would reorder equal times.
    std::string text;
    // (i * 7) % 5 runs through 0, 2, 4, 1, 3 again and again, so the 200 commands share five
    // times, 0.25 to 4.25, with 40 commands at each.
    for (int i = 0; i < 200; ++i)
        text += "at " + std::to_string((i * 7) % 5) + ".25 press " + std::to_string(i % 10) + "\n";
    const auto large = app::Script::Parse(text, "run.txt");
    ASSERT_TRUE(large) << large.error();
    const auto& commands = large->commands();
    ASSERT_EQ(commands.size(), 200u);
    // Starts at 1 to compare each command with the one before it. Equal times can be compared
    // exactly because they come from the same digits, and for them the line number must rise.
    for (size_t i = 1; i < commands.size(); ++i) {
        const auto& a = commands[i - 1];
        const auto& b = commands[i];
        EXPECT_TRUE(a.time < b.time || (a.time == b.time && a.line < b.line))
            << "line " << a.line << " before line " << b.line;
    }
}

// An empty text is a valid script with nothing to do, not an error.
TEST(Script, EmptyTextIsAnEmptyScript) {
    const auto script = app::Script::Parse("", "run.txt");
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->commands().empty());
}

TEST(Script, LoadNamesTheFileInMessages) {
    const std::filesystem::path dir = testing::TempDir();
    const std::filesystem::path file = dir / "octaroll-script-test.txt";
    {
        // The inner block closes the stream, so the text is fully written before Load reads the
        // file.
        std::ofstream out(file);
        out << "at 0 press up\nat 1 hop\n";
    }
    const auto bad = app::Script::Load(file);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              file.string() + ":2: expected " + Verbs + " after the time, found \"hop\"");
    std::filesystem::remove(file);

    // A file that can't be opened has no line to name, so the message holds the path and the
    // system's own reason.
    const auto missing = app::Script::Load(dir / "no-such-octaroll-script.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (dir / "no-such-octaroll-script.txt").string() +
                                   ": cannot read the script (No such file or directory)");

    // On Linux a folder can be opened for reading and fails only when it is read, so this case is
    // checked apart from a missing file.
    const auto folder = app::Script::Load(dir);
    ASSERT_FALSE(folder);
    // Only this part of the message is fixed by the test; the rest of its wording may change.
    EXPECT_NE(folder.error().find("it is a folder"), std::string::npos) << folder.error();
}

}  // namespace
