// StatsTest: key order, replacement in place and the JSON line.
#include "app/Stats.h"

#include <gtest/gtest.h>

#include "app/JsonReader.h"

namespace {

// Sets values on an app::Stats and checks what ToJson writes, as exact text where order and format
// matter, or parsed back with testjson::Reader where only structure does.
TEST(Stats, KeepsFirstSetOrderAndReplacesInPlace) {
    app::Stats stats;
    stats.SetInt("frames", 300);
    stats.SetNumber("gameSeconds", 5.0);
    stats.SetUint("seed", 7);
    stats.SetString("mode", "tap \"fast\"");
    stats.SetBool("won", false);
    stats.SetInt("frames", 301);  // replaced, keeps its place
    // 5.0 is written as 5, and the quotes inside mode come out escaped.
    EXPECT_EQ(stats.ToJson(),
              R"({"frames":301,"gameSeconds":5,"seed":7,"mode":"tap \"fast\"","won":false})");
    ASSERT_NE(stats.Get("frames"), nullptr);
    EXPECT_EQ(std::get<int64_t>(*stats.Get("frames")), 301);
    EXPECT_EQ(stats.Get("missing"), nullptr);
}

TEST(Stats, EmptyIsAnEmptyObject) {
    EXPECT_EQ(app::Stats().ToJson(), "{}");
}

TEST(Stats, ReplacingWithAnotherKindChangesTheWrittenKind) {
    app::Stats stats;
    stats.SetInt("best", 3);
    stats.SetString("best", "none");
    const auto read = testjson::Reader::Read(stats.ToJson());
    ASSERT_TRUE(read);
    // One member shows the string took over the integer's entry instead of adding a second "best".
    EXPECT_EQ(read->members.size(), 1u);
    EXPECT_EQ(read->Member("best")->type, testjson::Value::Type::String);
}

}  // namespace
