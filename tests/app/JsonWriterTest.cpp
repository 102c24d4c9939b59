// JsonWriterTest: escaping, numbers and structure, read back with an independent reader.
#include "app/JsonWriter.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/JsonReader.h"

namespace {

using app::JsonWriter;

// Checks the writer in two ways: its exact text against literals, and its meaning by parsing that
// text with testjson::Reader. The escape table runs each raw string through Quote and back, while
// the other tests cover broken UTF-8, numbers and nesting. The exact text pins the chosen
// spelling, and the reading back shows that the spelling is valid JSON.
struct EscapeCase {
    std::string raw;
    std::string quoted;
};

class JsonWriterEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonWriterEscape, QuotesAndReadsBack) {
    const EscapeCase& c = GetParam();
    const std::string quoted = JsonWriter::Quote(c.raw);
    EXPECT_EQ(quoted, c.quoted);
    const auto read = testjson::Reader::Read(quoted);
    // Stops here on invalid JSON, since read is dereferenced next.
    ASSERT_TRUE(read) << quoted;
    EXPECT_EQ(read->text, c.raw);
}

// The string with a null byte is given its length, 5, because a plain literal would end at the
// null and lose the x.
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonWriterEscape,
    ::testing::Values(EscapeCase{"", R"("")"}, EscapeCase{"plain", R"("plain")"},
                      EscapeCase{"say \"hi\"", R"("say \"hi\"")"},
                      EscapeCase{"C:\\path\\", R"("C:\\path\\")"},
                      EscapeCase{"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
                      EscapeCase{std::string("nul\0x", 5), R"("nul\u0000x")"},
                      EscapeCase{"\x01\x1f", R"("\u0001\u001f")"},
                      // UTF-8 passes through as it is, two-, three- and four-byte forms.
                      EscapeCase{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2",
                                 "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2\""},
                      EscapeCase{"slash / stays", R"("slash / stays")"}));

// The input is joined from pieces because b, c and d are hex digits: written in one literal,
// "\x80b" would be read as a single escape. The four bad runs hold 1, 2, 2 and 3 bytes, and so
// give that many replacement characters.
TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacter) {
    // A lone continuation byte, a truncated sequence, an overlong "/" and a surrogate.
    const std::string bad = std::string("a\x80") + "b\xe2\x82" + "c\xc0\xaf" + "d\xed\xa0\x80";
    const std::string quoted = JsonWriter::Quote(bad);
    const auto read = testjson::Reader::Read(quoted);
    ASSERT_TRUE(read) << quoted;
    const std::string r = "\xef\xbf\xbd";  // U+FFFD, one per byte that starts no valid sequence
    EXPECT_EQ(read->text, "a" + r + "b" + r + r + "c" + r + r + "d" + r + r + r);
}

TEST(JsonWriter, NumbersRoundTripAndNonFiniteIsNull) {
    const double values[] = {0.0,       5.0,  -2.5,  0.1,
                             1.0 / 3.0, 1e-7, 1e300, std::numeric_limits<double>::denorm_min()};
    for (double v : values) {
        const std::string text = JsonWriter::FormatNumber(v);
        const auto read = testjson::Reader::Read(text);
        ASSERT_TRUE(read && read->type == testjson::Value::Type::Number) << text;
        // Compared exactly, not nearly: the text must carry enough digits to give the same double
        // back, down to the smallest denormal.
        EXPECT_EQ(read->number, v) << text;
    }
    EXPECT_EQ(JsonWriter::FormatNumber(5.0), "5");
    EXPECT_EQ(JsonWriter::FormatNumber(0.1), "0.1");
    EXPECT_EQ(JsonWriter::FormatNumber(std::nan("")), "null");
    EXPECT_EQ(JsonWriter::FormatNumber(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, NestedStructureWithCommasInPlace) {
    JsonWriter json;
    json.BeginObject()
        .Key("n")
        .Int(-3)
        .Key("big")
        .Uint(18446744073709551615ull)
        .Key("list")
        .BeginArray()
        .Bool(true)
        .Null()
        .BeginObject()
        .EndObject()
        .BeginArray()
        .EndArray()
        .String("x")
        .EndArray()
        .Key("we\"ird")
        .Number(1.5)
        .EndObject();
    // The largest 64-bit value is checked as text here, since the reader's double would round it
    // to 2^64.
    EXPECT_EQ(json.str(),
              R"({"n":-3,"big":18446744073709551615,"list":[true,null,{},[],"x"],"we\"ird":1.5})");
    const auto read = testjson::Reader::Read(json.str());
    ASSERT_TRUE(read);
    ASSERT_NE(read->Member("we\"ird"), nullptr);
    // Five items: true, null, the empty object, the empty array and "x".
    EXPECT_EQ(read->Member("list")->items.size(), 5u);
}

}  // namespace
