// DifficultyChart: rectangles, a dashed step line and text, blended into an RGBA picture.
#include "fairness/DifficultyChart.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/paint/Font.h"
#include "platform/paint/TextLayout.h"

namespace fairness {

namespace {

// Paints a Chart into a caller's byte buffer, back to front. DrawChart takes its geometry from
// LayOut, and only when that is large enough and three fonts have loaded does it create the
// Canvas, which resizes and clears the buffer; a failed call leaves the pixels untouched.
// Rectangles and glyphs all end in Canvas::Blend, which mixes over what is already there, so the
// order of the drawing calls decides what covers what.
constexpr float kLeft = 72, kRight = 24, kTop = 96, kBottom = 58;
const glm::vec4 kBackground{0.07f, 0.08f, 0.12f, 1.0f};
const glm::vec4 kInk{0.92f, 0.93f, 0.96f, 1.0f};
const glm::vec4 kFaint{0.92f, 0.93f, 0.96f, 0.16f};
const glm::vec4 kTarget{1.0f, 0.82f, 0.3f, 1.0f};

// Holds a reference to the caller's vector, which must outlive it and keep its size while drawing
// goes on.
class Canvas {
  public:
    Canvas(int width, int height, std::vector<uint8_t>& rgba) : w_(width), h_(height), px_(rgba) {
        px_.assign(static_cast<size_t>(w_) * h_ * 4, 0);
    }

    // Pixels outside the picture are dropped, so callers need not clip. Example: kFaint over a
    // background red of 18 gives 18 * 0.84 + 234.6 * 0.16 = 52.7, stored as 53. Alpha is set to
    // 255 whatever the coverage.
    void Blend(int x, int y, const glm::vec4& c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        const float a = std::clamp(c.w * coverage, 0.0f, 1.0f);
        uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(std::lround(p[i] * (1 - a) + c[i] * 255.0f * a));
        p[3] = 255;
    }
    // Edges are rounded and the far one is excluded: 10.4 to 13.6 fills pixels 10 to 13.
    // Rectangles sharing an edge therefore neither overlap nor leave a seam, which matters for
    // translucent colours.
    void Fill(float x0, float y0, float x1, float y1, const glm::vec4& c) {
        for (int y = static_cast<int>(std::lround(y0)); y < static_cast<int>(std::lround(y1)); ++y)
            for (int x = static_cast<int>(std::lround(x0)); x < static_cast<int>(std::lround(x1));
                 ++x)
                Blend(x, y, c);
    }
    // Text in a box, aligned in it; glyphs are whole atlas pixels, so coverage copies across.
    void Text(paint::Font& font, const std::string& text, glm::vec2 at, glm::vec2 size,
              ui::TextAlignment alignment, const glm::vec4& c) {
        const auto quads = paint::LayoutText(font, text, size, alignment);
        const std::vector<uint8_t>& atlas = font.atlas();
        for (const paint::GlyphQuad& q : quads) {
            // The uv values are fractions of the atlas, so multiplying by its size gives the
            // glyph's first pixel. The atlas has one byte a pixel, row by row, and that byte over
            // 255 scales the colour's alpha.
            const int ax = static_cast<int>(std::lround(q.uv0.x * font.atlasWidth()));
            const int ay = static_cast<int>(std::lround(q.uv0.y * font.atlasHeight()));
            const int gw = static_cast<int>(std::lround(q.p1.x - q.p0.x));
            const int gh = static_cast<int>(std::lround(q.p1.y - q.p0.y));
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    const size_t i = static_cast<size_t>(ay + y) * font.atlasWidth() + ax + x;
                    if (i >= atlas.size()) continue;
                    Blend(static_cast<int>(at.x + q.p0.x) + x, static_cast<int>(at.y + q.p0.y) + y,
                          c, atlas[i] / 255.0f);
                }
        }
    }

  private:
    int w_, h_;
    std::vector<uint8_t>& px_;
};

// The longest list wins, so a series with fewer values simply has no bars at the later levels.
size_t LevelCount(const Chart& chart) {
    size_t n = chart.targets.size();
    for (const ChartSeries& s : chart.series)
        n = std::max(n, s.values.size());
    return n;
}

// A round step for the axis: 1, 2 or 5 times a power of ten, about five of them to the top.
float Step(float top) {
    const float rough = top / 5.0f;
    const float power = std::pow(10.0f, std::floor(std::log10(rough)));
    // For a top of 500, rough and power are both 100 and the step is 100. For 300, rough is 60 and
    // power 10; 10, 20 and 50 are all too small, so the step falls through to 100.
    for (float m : {1.0f, 2.0f, 5.0f})
        if (m * power >= rough) return m * power;
    return 10.0f * power;
}

}  // namespace

float ChartLayout::BarLeft(int level, int series, int seriesCount) const {
    // Centres the group of bars in the level's room: with levelWidth 100 and two bars of 40, the
    // margin is 10 and the bars start at 10 and 50.
    const float room = barWidth * static_cast<float>(seriesCount);
    return plotMin.x + levelWidth * static_cast<float>(level) + (levelWidth - room) / 2 +
           barWidth * static_cast<float>(series);
}

float ChartLayout::ValueY(float value, float top) const {
    // The subtraction below turns the axis over, as y grows downwards: 0 lands on plotMax.y and
    // top on plotMin.y. A top of 0 puts everything on the base line instead of dividing by it.
    const float f = top > 0 ? std::clamp(value / top, 0.0f, 1.0f) : 0.0f;
    return plotMax.y - f * (plotMax.y - plotMin.y);
}

ChartLayout LayOut(const Chart& chart, int width, int height) {
    ChartLayout l;
    l.plotMin = {kLeft, kTop};
    l.plotMax = {static_cast<float>(width) - kRight, static_cast<float>(height) - kBottom};
    // Counting at least one level, and below at least one series, keeps an empty chart from
    // dividing by zero.
    const size_t levels = std::max<size_t>(1, LevelCount(chart));
    l.levelWidth = (l.plotMax.x - l.plotMin.x) / static_cast<float>(levels);
    const size_t series = std::max<size_t>(1, chart.series.size());
    // Bars share 80% of the room and are rounded down to whole pixels. With too many levels this
    // becomes 0, which DrawChart refuses.
    l.barWidth = std::floor(l.levelWidth * 0.8f / static_cast<float>(series));
    return l;
}

bool DrawChart(const Chart& chart, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error) {
    const ChartLayout l = LayOut(chart, width, height);
    // With the margins, the picture must be at least 196 by 254 pixels.
    if (l.plotMax.x - l.plotMin.x < 100 || l.plotMax.y - l.plotMin.y < 100 || l.barWidth < 1) {
        error = "chart: " + std::to_string(width) + "x" + std::to_string(height) +
                " is too small for " + std::to_string(LevelCount(chart)) + " levels";
        return false;
    }
    std::unique_ptr<paint::Font> title = paint::Font::Load("DejaVu Sans", true, 24, error);
    // Each load runs only if the one before succeeded, so testing small covers all three and no
    // later load can overwrite the error of the first failure.
    std::unique_ptr<paint::Font> body =
        title ? paint::Font::Load("DejaVu Sans", false, 15, error) : nullptr;
    std::unique_ptr<paint::Font> small =
        body ? paint::Font::Load("DejaVu Sans", false, 12, error) : nullptr;
    if (!small) return false;

    Canvas canvas(width, height, rgba);
    canvas.Fill(0, 0, static_cast<float>(width), static_cast<float>(height), kBackground);
    canvas.Text(*title, chart.title, {kLeft, 14}, {l.plotMax.x - kLeft, 32},
                ui::TextAlignment::UpperLeft, kInk);
    canvas.Text(*body, chart.subtitle, {kLeft, 46}, {l.plotMax.x - kLeft, 22},
                ui::TextAlignment::UpperLeft, {kInk.x, kInk.y, kInk.z, 0.7f});

    // The axis: round steps, their lines faint across the plot.
    const float step = Step(chart.top);
    // The half unit of slack keeps the line at top from being lost to rounding as the steps add
    // up.
    for (float v = 0; v <= chart.top + 0.5f; v += step) {
        const float y = l.ValueY(v, chart.top);
        canvas.Fill(l.plotMin.x, y, l.plotMax.x, y + 1, v == 0 ? kInk : kFaint);
        canvas.Text(*small, std::to_string(static_cast<int>(std::lround(v))), {0, y - 8},
                    {kLeft - 8, 16}, ui::TextAlignment::MiddleRight, kInk);
    }

    const int seriesCount = static_cast<int>(chart.series.size());
    const size_t levels = LevelCount(chart);
    for (size_t i = 0; i < levels; ++i) {
        const float centre = l.plotMin.x + l.levelWidth * (static_cast<float>(i) + 0.5f);
        canvas.Text(*small, std::to_string(i + 1), {centre - 20, l.plotMax.y + 6}, {40, 16},
                    ui::TextAlignment::UpperCenter, kInk);
        for (int s = 0; s < seriesCount; ++s) {
            const ChartSeries& series = chart.series[s];
            if (i >= series.values.size() || series.values[i] < 0) continue;
            const float x = l.BarLeft(static_cast<int>(i), s, seriesCount);
            const float y = l.ValueY(series.values[i], chart.top);
            // Stopping one pixel short leaves a gap between neighbouring bars.
            canvas.Fill(x, y, x + l.barWidth - 1, l.plotMax.y, series.colour);
            if (series.values[i] >= chart.top) canvas.Fill(x, y, x + l.barWidth - 1, y + 3, kInk);
        }
        // The level's target, dashed across its room.
        if (i < chart.targets.size()) {
            const float y = l.ValueY(chart.targets[i], chart.top);
            const float x0 = l.plotMin.x + l.levelWidth * static_cast<float>(i);
            // Dashes are 3 pixels on and 3 off. The last is cut at the level's edge so it cannot
            // run into the next level, whose target may differ; drawing after the bars keeps the
            // line visible across them.
            for (float x = x0; x < x0 + l.levelWidth; x += 6)
                canvas.Fill(x, y - 1, std::min(x + 3, x0 + l.levelWidth), y + 1, kTarget);
        }
    }
    canvas.Text(*body, "level", {l.plotMin.x, l.plotMax.y + 26}, {l.plotMax.x - l.plotMin.x, 22},
                ui::TextAlignment::UpperCenter, kInk);

    // The legend, top right: a swatch and a name per series, then the target line.
    float x = l.plotMax.x;
    std::vector<std::pair<std::string, glm::vec4>> keys;
    for (const ChartSeries& s : chart.series)
        keys.push_back({s.name, s.colour});
    if (!chart.targets.empty()) keys.push_back({"level's target", kTarget});
    // Placed from the right edge leftwards, so going through the keys backwards makes them read in
    // series order with the target last.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        // The width is an estimate, not a measurement: a four-letter name takes 14 + 8 + 36 = 58
        // pixels, plus 18 of spacing.
        const float w = 14 + 8 + 9.0f * static_cast<float>(it->first.size());
        x -= w + 18;
        canvas.Fill(x, 76, x + 14, 90, it->second);
        canvas.Text(*body, it->first, {x + 20, 74}, {w, 20}, ui::TextAlignment::UpperLeft, kInk);
    }
    // Drawn after the legend because x now holds its left edge, which limits the room for this
    // text.
    canvas.Text(*body, chart.axis, {kLeft, 74}, {x - kLeft - 10, 20}, ui::TextAlignment::UpperLeft,
                kInk);
    return true;
}

}  // namespace fairness
