// DifficultyChart: a bar chart of one figure per level, drawn into RGBA pixels for a PNG.
//
// The difficulty tool fills it with the autopilot's median score before its first hit, one
// series per mode, and writes the pixels with app::WritePng. Bars stand side by side per level
// on a linear axis from 0 to `top`; a value at or above `top` is drawn full height with a cap
// mark ("cleared"). An optional step line marks each level's target. Text is laid out with the
// engine's fonts (paint::Font, DejaVu Sans through fontconfig), so nothing but the project's own
// code draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace fairness {

struct ChartSeries {
    std::string name;
    glm::vec4 colour{1.0f};
    std::vector<float> values;  // one a level; a negative value is "not measured" (no bar)
};

struct Chart {
    std::string title;
    std::string subtitle;
    std::string axis;  // what the bars measure
    float top = 500.0f;
    std::vector<ChartSeries> series;
    std::vector<float> targets;  // one a level, or empty
};

// Where things land in a width x height picture (pixels, y down).
struct ChartLayout {
    glm::vec2 plotMin{0.0f}, plotMax{0.0f};  // the plot area; its bottom is value 0
    float levelWidth = 0.0f;                 // the room of one level
    float barWidth = 0.0f;
    // Left edge of the bar of series s at level i.
    float BarLeft(int level, int series, int seriesCount) const;
    // The y of a value (clamped to the axis).
    float ValueY(float value, float top) const;
};

ChartLayout LayOut(const Chart& chart, int width, int height);

// Draws the chart; false with one line in error when the font cannot be loaded or the size is
// too small to hold it.
bool DrawChart(const Chart& chart, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error);

}  // namespace fairness
