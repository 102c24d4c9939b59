// RecordingOpenerTest: web addresses are recorded and logged; anything else is refused.
#include "platform/outside/RecordingOpener.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace {

using logging::Level;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

// The log capture gathers each message with its level in lines, so a test can check what Open
// returned, what it recorded and what it logged.
class OpenerTest : public testing::Test {
  protected:
    void SetUp() override {
        logging::SetCapture([this](Level level, std::string_view message) {
            // The view is copied into a string because lines is read long after the log call has
            // returned.
            lines.emplace_back(level, std::string(message));
        });
    }
    // Runs before the members are destroyed, so the capture, which holds this, is replaced while
    // lines still exists.
    void TearDown() override { logging::SetCapture(nullptr); }

    outside::RecordingOpener opener;
    std::vector<std::pair<Level, std::string>> lines;
};

TEST_F(OpenerTest, RecordsAndLogsEveryWebAddressInOrder) {
    EXPECT_TRUE(opener.Open("https://example.com/app?id=octaroll"));
    EXPECT_TRUE(opener.Open("http://example.org"));
    EXPECT_TRUE(opener.Open("https://example.com/app?id=octaroll"));  // again: recorded again
    EXPECT_THAT(opener.addresses(),
                ElementsAre("https://example.com/app?id=octaroll", "http://example.org",
                            "https://example.com/app?id=octaroll"));
    // One Info line per call, with the address exactly as it was passed.
    EXPECT_THAT(lines,
                ElementsAre(Pair(Level::Info, "opening https://example.com/app?id=octaroll"),
                            Pair(Level::Info, "opening http://example.org"),
                            Pair(Level::Info, "opening https://example.com/app?id=octaroll")));
}

TEST_F(OpenerTest, RefusesWhatIsNotAWebAddress) {
    // The rows cover a missing or malformed scheme, schemes other than http and https, an empty
    // host, and characters such as blanks, line breaks, quotes and shell signs.
    const char* refused[] = {
        "",
        "example.com",
        "file:///etc/passwd",
        "mailto:someone@example.com",
        "javascript:alert(1)",
        "https://",
        "https:///path",
        "http//example.com",
        " https://example.com",
        "https://example.com/a b",
        "https://example.com/\n",
        "https://example.com/`reboot`",
        "https://example.com/x|sh",
        "https://example.com/$(reboot)\"",
    };
    for (const char* address : refused) {
        // Cleared for each row, so the size check below means exactly one line for this address.
        lines.clear();
        EXPECT_FALSE(opener.Open(address)) << address;
        ASSERT_EQ(lines.size(), 1u) << address;
        EXPECT_EQ(lines[0].first, Level::Error) << address;
        EXPECT_THAT(lines[0].second, HasSubstr("not an http:// or https:// address"));
    }
    // Checked once after the loop: none of the rows may have left a record.
    EXPECT_TRUE(opener.addresses().empty());
}

TEST_F(OpenerTest, AnApplicationSchemeOpensOnlyWhenListed) {
    // Not listed (the desktop's default): skipped, with no error line.
    EXPECT_FALSE(opener.Open("market://details?id=octaroll"));
    // A well-formed scheme that is not listed is told apart from a bad address: both return false,
    // but this one logs at Info and the other at Error.
    EXPECT_FALSE(opener.Open("exampleapp://user?id=1"));
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& [level, line] : lines) {
        EXPECT_EQ(level, Level::Info);
        EXPECT_THAT(line, HasSubstr("scheme is not listed"));
    }
    EXPECT_TRUE(opener.addresses().empty());

    // The final check on lines counts from here: four calls, four lines.
    lines.clear();
    opener.applicationSchemes = {"exampleapp"};
    // The scheme is compared without regard to case, while the record keeps the caller's spelling.
    EXPECT_TRUE(opener.Open("ExampleApp://user?id=1"));
    EXPECT_FALSE(opener.Open("market://details?id=octaroll"));
    // Listing a scheme lets no bad character through, and a file is never an application's.
    opener.applicationSchemes = {"exampleapp", "file"};
    // The scheme is listed, so the blank and the semicolon have to be what gets it refused, and at
    // Error level.
    EXPECT_FALSE(opener.Open("exampleapp://user?id=1 ;reboot"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    // Of the four calls only the first is recorded.
    EXPECT_THAT(opener.addresses(), ElementsAre("ExampleApp://user?id=1"));
    EXPECT_THAT(lines, ElementsAre(Pair(Level::Info, "opening ExampleApp://user?id=1"),
                                   Pair(Level::Info, HasSubstr("scheme is not listed")),
                                   Pair(Level::Error, HasSubstr("refusing")),
                                   Pair(Level::Error, HasSubstr("refusing"))));
}

TEST_F(OpenerTest, AcceptsTheSchemeInEitherCase) {
    EXPECT_TRUE(opener.Open("HTTPS://Example.com/Page"));
    EXPECT_TRUE(opener.Open("Http://example.com"));
    // Both must be recorded as well as accepted.
    EXPECT_EQ(opener.addresses().size(), 2u);
}

TEST_F(OpenerTest, ARefusalShowsTheAddressPrintably) {
    // The newline and the escape byte have to appear as the texts \x0a and \x1b. Written raw, the
    // first would split the log line and the second could steer a terminal.
    opener.Open("file://x\n\x1b[2J");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].second, HasSubstr("'file://x\\x0a\\x1b[2J'"));
}

}  // namespace
