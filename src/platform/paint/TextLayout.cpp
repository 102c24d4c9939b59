// TextLayout: greedy line breaking on spaces, then one placement pass per line.
#include "platform/paint/TextLayout.h"

#include <cmath>

#include "platform/paint/Utf8.h"

namespace paint {

namespace {

struct Line {
    size_t begin, end;  // code points [begin, end), trailing spaces already left out
    float width;
};

// 0, 0.5 or 1 of the free space goes before the block (vertical) and each line (horizontal).
void AlignmentFactors(ui::TextAlignment a, float& fx, float& fy) {
    using A = ui::TextAlignment;
    switch (a) {
        case A::UpperLeft:
            fx = 0.0f, fy = 0.0f;
            return;
        case A::UpperCenter:
            fx = 0.5f, fy = 0.0f;
            return;
        case A::UpperRight:
            fx = 1.0f, fy = 0.0f;
            return;
        case A::MiddleLeft:
            fx = 0.0f, fy = 0.5f;
            return;
        case A::MiddleCenter:
            fx = 0.5f, fy = 0.5f;
            return;
        case A::MiddleRight:
            fx = 1.0f, fy = 0.5f;
            return;
        case A::LowerLeft:
            fx = 0.0f, fy = 1.0f;
            return;
        case A::LowerCenter:
            fx = 0.5f, fy = 1.0f;
            return;
        case A::LowerRight:
            fx = 1.0f, fy = 1.0f;
            return;
    }
    fx = 0.0f, fy = 0.0f;
}

class Breaker {
  public:
    Breaker(Font& font, const std::u32string& text, float maxWidth)
        : font_(font), text_(text), maxWidth_(maxWidth) {}

    float Width(size_t begin, size_t end) {
        float w = 0.0f;
        for (size_t i = begin; i < end; ++i)
            w += Step(begin, i);
        return w;
    }

    void Paragraph(size_t begin, size_t end, std::vector<Line>& lines) {
        size_t lineBegin = begin;
        while (true) {
            const size_t lineEnd = Fit(lineBegin, end);
            size_t trimmed = lineEnd;
            while (trimmed > lineBegin && text_[trimmed - 1] == U' ')
                --trimmed;
            lines.push_back({lineBegin, trimmed, Width(lineBegin, trimmed)});
            if (lineEnd >= end) return;
            lineBegin = lineEnd;
            while (lineBegin < end && text_[lineBegin] == U' ')
                ++lineBegin;
            if (lineBegin >= end) return;
        }
    }

  private:
    // Pen movement for text_[i] on a line that starts at lineBegin.
    float Step(size_t lineBegin, size_t i) {
        float k = i > lineBegin ? font_.Kerning(text_[i - 1], text_[i]) : 0.0f;
        return k + font_.GlyphFor(text_[i]).advance;
    }

    // The end of the line starting at lineBegin: the last space before the first glyph that
    // would pass the width, or paragraph end when it fits or there is no space to break at.
    size_t Fit(size_t lineBegin, size_t end) {
        if (!(maxWidth_ > 0.0f)) return end;
        float pen = 0.0f;
        size_t lastSpace = end;
        for (size_t i = lineBegin; i < end; ++i) {
            pen += Step(lineBegin, i);
            if (text_[i] == U' ') {
                lastSpace = i;
                continue;
            }
            if (pen > maxWidth_ + 0.01f && lastSpace != end && lastSpace > lineBegin)
                return lastSpace;
        }
        return end;
    }

    Font& font_;
    const std::u32string& text_;
    float maxWidth_;
};

}  // namespace

std::vector<GlyphQuad> LayoutText(Font& font, std::string_view utf8, glm::vec2 rectSize,
                                  ui::TextAlignment alignment) {
    std::u32string text;
    text.reserve(utf8.size());
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == U'\r') continue;
        text.push_back(c == U'\t' ? U' ' : c);
    }
    if (text.empty()) return {};

    const float width = std::isfinite(rectSize.x) ? rectSize.x : 0.0f;
    const float height = std::isfinite(rectSize.y) ? rectSize.y : 0.0f;
    Breaker breaker(font, text, width);
    std::vector<Line> lines;
    size_t paragraph = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != U'\n') continue;
        if (i == paragraph)
            lines.push_back({i, i, 0.0f});  // an empty line still takes its height
        else
            breaker.Paragraph(paragraph, i, lines);
        paragraph = i + 1;
    }

    float fx = 0.0f, fy = 0.0f;
    AlignmentFactors(alignment, fx, fy);
    const float lineHeight = font.lineHeight();
    const float blockHeight = float(lines.size() - 1) * lineHeight + font.ascent() - font.descent();
    const float top = (height - blockHeight) * fy;

    std::vector<GlyphQuad> quads;
    quads.reserve(text.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const float baseline = std::round(top + font.ascent() + float(l) * lineHeight);
        const float left = (width - line.width) * fx;
        float pen = 0.0f;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += font.Kerning(text[i - 1], text[i]);
            const Glyph& g = font.GlyphFor(text[i]);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                q.p0 = {std::round(left + pen) + g.xoff, baseline + g.yoff};
                q.p1 = q.p0 + glm::vec2(float(g.x1 - g.x0), float(g.y1 - g.y0));
                // Texel corners for now; turned into UVs once every glyph is baked.
                q.uv0 = {float(g.x0), float(g.y0)};
                q.uv1 = {float(g.x1), float(g.y1)};
                quads.push_back(q);
            }
            pen += g.advance;
        }
    }
    const glm::vec2 atlasSize(float(font.atlasWidth()), float(font.atlasHeight()));
    for (GlyphQuad& q : quads) {
        q.uv0 /= atlasSize;
        q.uv1 /= atlasSize;
    }
    return quads;
}

}  // namespace paint
