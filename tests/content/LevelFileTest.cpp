// LevelFileTest: the shipped levels load, and each kind of mistake names its line and problem.
#include "content/LevelFile.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

const std::string kShipped = std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml";

// Reads the whole file into a string. An unreadable path gives an empty string rather than an
// error, which the search in Edit then reports.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first occurrence of `from` after the `nth` "[[level]]" header.
std::string Edit(std::string text, int nth, const std::string& from, const std::string& to) {
    // Counts levels from zero, so nth = 4 lands on the fifth header. Each search starts one past
    // the last hit, or it would find the same header again. The header must follow a line break,
    // which keeps other mentions of it from matching.
    size_t at = 0;
    for (int i = 0; i <= nth; ++i)
        at = text.find("\n[[level]]", at + 1);
    // The search is not limited to the chosen level: if the text is missing there, the first match
    // in a later level is used.
    at = text.find(from, at);
    // Reports the text that was not found. The failure does not stop the function, and replace
    // then throws out_of_range, so the test cannot go on with unedited levels.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Finds the needle the way Edit does, so both land in the same level, then counts the line breaks
// before it. With 11 breaks ahead of the match the result is 12, as messages number lines from 1.
int LineOf(const std::string& text, const std::string& needle, int nth) {
    size_t at = 0;
    for (int i = 0; i <= nth; ++i)
        at = text.find("\n[[level]]", at + 1);
    at = text.find(needle, at);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST(LevelFile, ShippedLevelsLoad) {
    const auto file = content::LoadLevels(kShipped);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->pieces, 8);
    ASSERT_EQ(file->levels.size(), 40u);
    for (size_t i = 0; i < file->levels.size(); ++i) {
        const auto& level = file->levels[i];
        EXPECT_GE(level.slots.size(), 8u) << i;
        // With eight pieces around the tunnel, seven threats still leave one open, so the player
        // has somewhere to go.
        EXPECT_LE(level.maxThreats, 7) << "level " << i + 1 << " could close every slot";
        if (i < 3) {
            EXPECT_LE(level.maxThreats, 2) << "the first levels are gentle";
        }
    }
    // Each level has its own palette.
    for (size_t i = 0; i < file->levels.size(); ++i)
        for (size_t j = i + 1; j < file->levels.size(); ++j)
            EXPECT_NE(file->levels[i].wall, file->levels[j].wall) << i + 1 << " and " << j + 1;
}

// Uses a small level in place of the shipped file, with values that differ from field to field, so
// that two fields swapped by the reader would show.
TEST(LevelFile, ReadsEveryFieldOfAThreat) {
    const auto file = content::ParseLevels(R"(
[segment]
pieces = 8
[[level]]
wall = "#ff8000"
crazyWall = "#00ff0080"
maxThreats = 2
threatChance = 70
threats = [
  { type = "LeftRight", shape = "Sphere", size = [0.5, 0.6, 0.7], at = [0.25, -1.5], range = [-1, 1] },
  { group = [ { type = "Coming" }, { type = "Spin", at = [1, -1] } ] },
  { type = "Spin" }, { type = "Spin" }, { type = "Spin" }, { type = "Spin" }, { type = "Spin" },
  { type = "Spin" }, { type = "SpinBack" },
]
)",
                                           "t.toml");
    ASSERT_TRUE(file) << file.error();
    const content::LevelSpec& l = file->levels.at(0);
    EXPECT_FLOAT_EQ(l.wall.x, 1.0f);
    // The hex pair 80 is 128, so the channel becomes 128 / 255, about 0.502. A colour of eight
    // digits carries its alpha in the last pair, which the next check reads.
    EXPECT_NEAR(l.wall.y, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(l.crazyWall.w, 128 / 255.0f, 1e-6);
    EXPECT_EQ(l.maxThreats, 2);
    EXPECT_EQ(l.threatChance, 70);
    // A group takes one slot however many threats it holds: one single, one group, six Spin and
    // one SpinBack make 9 slots with 10 threats in them.
    ASSERT_EQ(l.slots.size(), 9u);
    const content::ThreatSpec& t = l.slots[0].threats.at(0);
    EXPECT_EQ(t.type, ThreatTypes::LeftRight);
    EXPECT_EQ(t.shape, ThreatShape::Sphere);
    EXPECT_EQ(t.size, glm::vec3(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(t.at, glm::vec2(0.25f, -1.5f));
    // The two numbers of range become the lower and upper limit, in that order.
    EXPECT_EQ(t.minValue, -1.0f);
    EXPECT_EQ(t.maxValue, 1.0f);
    EXPECT_TRUE(l.slots[1].group);
    ASSERT_EQ(l.slots[1].threats.size(), 2u);
    EXPECT_EQ(l.slots[1].threats[0].at, glm::vec2(0.0f, -1.75f));  // the default place
    EXPECT_EQ(l.slots[1].threats[1].type, ThreatTypes::Spin);
    EXPECT_EQ(l.slots[8].threats[0].type, ThreatTypes::SpinBack);
}

// One mistake to plant in the shipped levels and the complaint expected for it. The test edits the
// text, parses it, and works out the expected line from the edited text, so no line number is
// written down here.
struct Broken {
    const char* name;
    // Counted from zero, while messages count from one: the case with level 2 expects the words
    // "level 3".
    int level;         // which [[level]] the edit goes into
    const char* from;  // text replaced in that level
    const char* to;
    // Usually the edited text itself. For a removed key it is a line that remains, the one that
    // the message has to point at.
    const char* lineOf;  // the message must name the line holding this text after the edit
    const char* says;    // and say this
};

class LevelFileRejects : public ::testing::TestWithParam<Broken> {};

TEST_P(LevelFileRejects, NamingFileLineAndProblem) {
    const Broken& b = GetParam();
    const std::string text = Edit(Slurp(kShipped), b.level, b.from, b.to);
    const auto file = content::ParseLevels(text, "assets/levels.toml");
    // Ends the test if the broken text was accepted, because there would be no error to read
    // below.
    ASSERT_FALSE(file) << b.name;
    const int line = LineOf(text, b.lineOf, b.level);
    // File and line are fixed while the column may be any number. The pattern has to cover the
    // whole message and its dot does not match a line break, so a message of two lines fails as
    // well.
    const std::regex where("^assets/levels\\.toml:" + std::to_string(line) + ":[0-9]+: .*");
    EXPECT_TRUE(std::regex_match(file.error(), where))
        << file.error() << " (want line " << line << ")";
    EXPECT_NE(file.error().find(b.says), std::string::npos) << file.error();
}

// The edits depend on the wording and layout of the shipped file, for example that the fifth level
// says "maxThreats = 2". Changing that file can mean adjusting the entries here.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, LevelFileRejects,
    ::testing::Values(Broken{"maxThreats above the pieces", 4, "maxThreats = 2", "maxThreats = 9",
                             "maxThreats = 9", "maxThreats must be between 0 and 8, found 9"},
                      Broken{"negative chance", 7, "threatChance = ", "threatChance = -",
                             "threatChance", "threatChance must be between 0 and 100"},
                      Broken{"a number as text", 0, "maxThreats = 1", "maxThreats = \"one\"",
                             "maxThreats", "maxThreats must be a whole number, found text"},
                      Broken{"missing key", 2, "threatChance = 55\n", "",
                             "wall =", "level 3 has no threatChance"},
                      Broken{"unknown type", 5, "type = \"Spin\"", "type = \"Wobble\"", "Wobble",
                             "type must be one of"},
                      Broken{"bad colour", 1, "wall = \"#", "wall = \"#zz",
                             "wall =", "wall must be a colour like"},
                      Broken{"too few slots", 3, "threats = [\n    {", "threats = [\n#    {",
                             "threats = [", "threats must have at least 8 slots"},
                      Broken{"typo in a key", 9, "maxThreats", "maxThreat", "maxThreat",
                             "unknown key \"maxThreat\""},
                      Broken{"syntax error", 6,
                             "threatChance = ", "threatChance == ", "threatChance ==", ""}),
    [](const auto& info) {
        // GoogleTest does not accept spaces or punctuation in test names, so "a number as text"
        // becomes a_number_as_text. Names must still differ after the replacement.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// One small level whose slot list ends with `slots` (a TOML fragment), for the bounds below.
std::string OneLevel(const std::string& slots, int levels = 1) {
    std::string text = "[segment]\npieces = 8\n";
    for (int i = 0; i < levels; ++i)
        text +=
            "[[level]]\nwall = \"#ff8000\"\ncrazyWall = \"#00ff00\"\nmaxThreats = 2\n"
            "threatChance = 70\nthreats = [\n" +
            std::string(8, ' ') + "{ type = \"Spin\" }, { type = \"Spin\" },\n" +
            "{ type = \"Spin\" }, { type = \"Spin\" }, { type = \"Spin\" },\n" +
            "{ type = \"Spin\" }, { type = \"Spin\" },\n" + slots + "\n]\n";
    return text;
}

std::string Repeat(const std::string& piece, int times, const std::string& between = ", ") {
    // Puts the separator before each piece but the first, so three pieces give "x, x, x" with no
    // comma left at the end.
    std::string out;
    for (int i = 0; i < times; ++i)
        out += (i ? between : "") + piece;
    return out;
}

// Numbers a float cannot hold or a tunnel cannot use, and counts no level needs, each stop the
// file at their line: nothing asks for all the memory or puts a threat at infinity.
TEST(LevelFile, ValuesAndCountsOutsideTheirBoundsAreRefusedAtTheirLine) {
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"nan", OneLevel("{ type = \"Spin\", size = [nan, 1, 1] }"), 12, "size must hold numbers"},
        {"inf", OneLevel("{ type = \"Spin\", at = [0, -inf] }"), 12, "at must hold numbers"},
        {"too large for a float", OneLevel("{ type = \"Spin\", range = [-1, 1e300] }"), 12,
         "between -100 and 100"},
        {"a number too large for its type",
         OneLevel("{ type = \"Spin\" }")
             .replace(OneLevel("").find("maxThreats = 2"), 14, "maxThreats = 99999999999999999999"),
         6, ""},
        {"too many slots", OneLevel(Repeat("{ type = \"Spin\" }", 60)), 8,
         "at most 64 slots; found 67"},
        {"too many in a group", OneLevel("{ group = [" + Repeat("{ type = \"Spin\" }", 9) + "] }"),
         12, "at most 8 threats; found 9"},
        {"too many levels", OneLevel("{ type = \"Spin\" }", 1001), 2 + 1000 * 11 + 1,
         "at most 1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = content::ParseLevels(c.text, "t.toml");
        ASSERT_FALSE(file);
        EXPECT_TRUE(file.error().starts_with("t.toml:" + std::to_string(c.line) + ":"))
            << file.error();
        EXPECT_NE(file.error().find(c.says), std::string::npos) << file.error();
    }
}

TEST(LevelFile, AHugeBadValueIsCutInTheMessage) {
    // 1 << 20 is 1048576, the byte count that the message must give in place of the full value.
    const std::string huge(1 << 20, 'z');
    const auto file = content::ParseLevels(OneLevel("{ type = \"" + huge + "\" }"), "t.toml");
    ASSERT_FALSE(file);
    // The limit covers the whole message, with file name, position and explanation, so the bad
    // value can take up only a small part of it.
    EXPECT_LT(file.error().size(), 400u);
    EXPECT_NE(file.error().find("zzz...\" (1048576 bytes)"), std::string::npos) << file.error();
}

// Found by the fuzzer: the parser's own words quote what it saw, a line break too.
TEST(LevelFile, AParseErrorIsOneLineWhateverTheParserSaw) {
    // The text ends in an escape character followed by "[2J", the sequence that clears a terminal.
    // If the message repeated it raw, printing the error would wipe the screen.
    const auto file = content::ParseLevels("[segment]\npieces = t\n\x1b[2J", "t.toml");
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error().starts_with("t.toml:2:")) << file.error();
    EXPECT_EQ(file.error().find('\n'), std::string::npos) << file.error();
    EXPECT_EQ(file.error().find('\x1b'), std::string::npos) << file.error();
}

TEST(LevelFile, MissingFileIsNamed) {
    const auto file = content::LoadLevels("/nonexistent/levels.toml");
    ASSERT_FALSE(file);
    // The words in brackets are the system's own text for a missing file, so the reason for the
    // failure is passed on and not only the path.
    EXPECT_EQ(file.error(),
              "/nonexistent/levels.toml: cannot read the level file (No such file or directory)");
}

}  // namespace
