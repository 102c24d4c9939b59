// DifficultyChartTest: bars as tall as their values, read back from the picture.
#include "fairness/DifficultyChart.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

namespace {

constexpr int kWidth = 640, kHeight = 400;
const glm::vec4 kBlue{0.25f, 0.62f, 1.0f, 1.0f};
const glm::vec4 kPink{1.0f, 0.3f, 0.78f, 1.0f};

struct Picture {
    std::vector<uint8_t> rgba;
    glm::vec4 At(float x, float y) const {
        const size_t i =
            (static_cast<size_t>(std::lround(y)) * kWidth + static_cast<size_t>(std::lround(x))) *
            4;
        return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
};

bool Near(const glm::vec4& a, const glm::vec4& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(0.02f)));
}

fairness::Chart ThreeLevels() {
    fairness::Chart chart;
    chart.title = "Title";
    chart.top = 100;
    chart.series = {{"normal", kBlue, {100, 0, 50}}, {"crazy", kPink, {25, 250, -1}}};
    return chart;
}

TEST(DifficultyChart, BarsStandAsTallAsTheirValues) {
    const fairness::Chart chart = ThreeLevels();
    Picture p;
    std::string error;
    ASSERT_TRUE(fairness::DrawChart(chart, kWidth, kHeight, p.rgba, error)) << error;
    ASSERT_EQ(p.rgba.size(), static_cast<size_t>(kWidth * kHeight * 4));
    const fairness::ChartLayout l = fairness::LayOut(chart, kWidth, kHeight);
    const auto middle = [&](int level, int series) {
        return l.BarLeft(level, series, 2) + l.barWidth / 2;
    };
    // Between the grid lines (every 20).
    const float low = l.ValueY(10, 100), high = l.ValueY(90, 100), half = l.ValueY(45, 100);
    const glm::vec4 background = p.At(2, kHeight - 2);

    // Level 1: the full normal bar and a quarter crazy one.
    EXPECT_TRUE(Near(p.At(middle(0, 0), high), kBlue));
    EXPECT_TRUE(Near(p.At(middle(0, 1), low), kPink));
    EXPECT_TRUE(Near(p.At(middle(0, 1), half), background));
    // Level 2: no normal bar; crazy above the top is drawn full height.
    EXPECT_TRUE(Near(p.At(middle(1, 0), low), background));
    EXPECT_TRUE(Near(p.At(middle(1, 1), high), kPink));
    // Level 3: half a normal bar, and no crazy bar for a value not measured.
    EXPECT_TRUE(Near(p.At(middle(2, 0), half), kBlue));
    EXPECT_TRUE(Near(p.At(middle(2, 0), high), background));
    EXPECT_TRUE(Near(p.At(middle(2, 1), low), background));
}

TEST(DifficultyChart, WritesTheTitle) {
    Picture p;
    std::string error;
    ASSERT_TRUE(fairness::DrawChart(ThreeLevels(), kWidth, kHeight, p.rgba, error)) << error;
    const glm::vec4 background = p.At(2, 2);
    int inked = 0;
    for (int y = 14; y < 40; ++y)
        for (int x = 72; x < 160; ++x)
            inked += !Near(p.At(static_cast<float>(x), static_cast<float>(y)), background);
    EXPECT_GT(inked, 50);
}

TEST(DifficultyChart, SaysWhenThePictureIsTooSmall) {
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(fairness::DrawChart(ThreeLevels(), 120, 90, rgba, error));
    EXPECT_EQ(error, "chart: 120x90 is too small for 3 levels");
}

}  // namespace
