// TextLayoutTest: lines break at '\n' and wrap at spaces; the block and each line sit where the
// alignment says within a pixel; nothing is dropped; UVs point at the glyphs' atlas texels.
#include "platform/paint/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "platform/paint/Utf8.h"

namespace {

using ui::TextAlignment;

// Lays out strings with LayoutText and checks the returned glyph quads against the font's own
// metrics. The suite loads one 32-pixel font, which the tests share through font_, so DejaVu Sans
// has to be available where they run. The helpers work backwards from quads: Baseline recovers a
// glyph's baseline, Lines regroups the characters by baseline, and PenWidth gives the width a line
// should take. Quads carry no character, so tests pair them with the visible characters by index,
// which is why counts are asserted before any indexing. Y grows downwards throughout, and the
// font's descent is negative.
class TextLayout : public ::testing::Test {
  protected:
    // Runs once before the suite's first test. The loaded font is released into a raw static
    // pointer, so TearDownTestSuite must delete it.
    static void SetUpTestSuite() {
        std::string error;
        font_ = paint::Font::Load("DejaVu Sans", false, 32.0f, error).release();
        ASSERT_TRUE(font_) << error;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // A fatal failure here skips the test body, which would otherwise dereference a null font_
    // through the helpers.
    void SetUp() override { ASSERT_TRUE(font_); }

    paint::Font& font() { return *font_; }

    std::vector<paint::GlyphQuad> Layout(std::string_view text, glm::vec2 rect,
                                         TextAlignment a = TextAlignment::UpperLeft) {
        return paint::LayoutText(*font_, text, rect, a);
    }

    // Pen width of a line as the font measures it, kerning included.
    float PenWidth(std::u32string_view line) {
        // Adds up advances, with the kerning of each neighbouring pair in between: "AV" is the
        // advance of A, the kerning of A and V, then the advance of V. Spaces count, so this is
        // how far the pen travels, not the extent of the ink.
        float w = 0.0f;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) w += font_->Kerning(line[i - 1], line[i]);
            w += font_->GlyphFor(line[i]).advance;
        }
        return w;
    }

    // The text's visible characters grouped into lines by where their quads sit: line index
    // from the baseline, in steps of the line height.
    std::vector<std::u32string> Lines(std::u32string_view text,
                                      const std::vector<paint::GlyphQuad>& quads) {
        // Spaces and newlines get no quad, so leaving them out lets quad i stand for visible
        // character i. A carriage return is not filtered here, so callers must remove it first.
        std::u32string visible;
        for (char32_t c : text)
            if (c != U' ' && c != U'\n') visible += c;
        EXPECT_EQ(quads.size(), visible.size()) << "a visible character was dropped";
        std::vector<std::u32string> lines;
        // A mismatch has already been reported above, and returning here keeps the loop from
        // indexing past the shorter of the two.
        if (quads.empty() || quads.size() != visible.size()) return lines;
        const float first = Baseline(quads[0], visible[0]);
        for (size_t i = 0; i < quads.size(); ++i) {
            // Distance below the first visible character's baseline, in line heights: a glyph on
            // the third line gives a step of about 2. Anything far from a whole number means the
            // line spacing is off.
            const float step = (Baseline(quads[i], visible[i]) - first) / font_->lineHeight();
            EXPECT_NEAR(step, std::round(step), 0.05f) << "baseline off the line grid";
            const size_t line = size_t(std::lround(step));
            // Skipped indices are filled with empty strings, so "3\n\n2" comes back as "3", "" and
            // "2".
            if (lines.size() <= line) lines.resize(line + 1);
            lines[line] += visible[i];
        }
        return lines;
    }

    // A glyph's top edge is placed at the baseline plus yoff, so subtracting yoff gives the same
    // baseline for tall and short letters on one line.
    float Baseline(const paint::GlyphQuad& q, char32_t c) {
        return q.p0.y - font_->GlyphFor(c).yoff;
    }

    static paint::Font* font_;
};

paint::Font* TextLayout::font_ = nullptr;

// Leftmost edge of the ink, not of the pen. With no quads the starting value of 1e9 comes back, so
// callers need at least one.
float Left(const std::vector<paint::GlyphQuad>& quads) {
    float x = 1e9f;
    for (const auto& q : quads)
        x = std::min(x, q.p0.x);
    return x;
}
// The counterpart for the right edge, which gives -1e9 when there are no quads.
float Right(const std::vector<paint::GlyphQuad>& quads) {
    float x = -1e9f;
    for (const auto& q : quads)
        x = std::max(x, q.p1.x);
    return x;
}

TEST_F(TextLayout, LongerTextIsWiderAndEveryVisibleGlyphGetsAQuad) {
    const glm::vec2 rect(1000.0f, 100.0f);
    // Carried from one string to the next, so the list must stay ordered from narrow to wide.
    float lastWidth = 0.0f;
    for (const char* text : {"3", "30", "Level: 30", "Level: 30 CRAZY MODE UNLOCKED"}) {
        SCOPED_TRACE(text);
        const auto quads = Layout(text, rect);
        size_t visible = 0;
        for (const char* c = text; *c; ++c)
            visible += *c != ' ';
        ASSERT_EQ(quads.size(), visible);
        const float width = Right(quads) - Left(quads);
        EXPECT_GT(width, lastWidth);
        lastWidth = width;
        for (const auto& q : quads) {
            EXPECT_GT(q.p1.x, q.p0.x);
            EXPECT_GT(q.p1.y, q.p0.y);
        }
    }
    EXPECT_TRUE(Layout("", rect).empty());
    EXPECT_TRUE(Layout("   ", rect).empty());
}

TEST_F(TextLayout, AlignmentPlacesTheLineInTheRect) {
    const glm::vec2 rect(400.0f, 200.0f);
    const std::u32string text = U"Best: 2163";
    const float width = PenWidth(text);
    const float ascent = font().ascent(), descent = font().descent();
    const paint::Glyph& b = font().GlyphFor(U'B');
    // Expected positions of the pen and baseline for a line that is ascent - descent tall. With an
    // ascent of 30 and a descent of -8, for example, the block is 38 tall: the baseline is at 30
    // for the upper row, (200 - 38) / 2 + 30 = 111 for the middle and 200 - 8 = 192 for the lower.
    const struct {
        TextAlignment alignment;
        float lineLeft, baseline;
    } cases[] = {
        {TextAlignment::UpperLeft, 0.0f, ascent},
        {TextAlignment::UpperCenter, (400.0f - width) / 2.0f, ascent},
        {TextAlignment::UpperRight, 400.0f - width, ascent},
        {TextAlignment::MiddleLeft, 0.0f, (200.0f - ascent + descent) / 2.0f + ascent},
        {TextAlignment::MiddleCenter, (400.0f - width) / 2.0f,
         (200.0f - ascent + descent) / 2.0f + ascent},
        {TextAlignment::MiddleRight, 400.0f - width, (200.0f - ascent + descent) / 2.0f + ascent},
        {TextAlignment::LowerLeft, 0.0f, 200.0f + descent},
        {TextAlignment::LowerCenter, (400.0f - width) / 2.0f, 200.0f + descent},
        {TextAlignment::LowerRight, 400.0f - width, 200.0f + descent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        const auto quads = Layout("Best: 2163", rect, c.alignment);
        ASSERT_EQ(quads.size(), 9u);
        // Taking off the glyph's own offset turns the edge of its ink back into the pen position.
        // The pixel of tolerance is there because quads are snapped to whole pixels.
        EXPECT_NEAR(quads[0].p0.x - b.xoff, c.lineLeft, 1.0f);
        EXPECT_NEAR(quads[0].p0.y - b.yoff, c.baseline, 1.0f);
        // The ink stays inside the rect when it fits.
        EXPECT_GE(Left(quads), -0.5f);
        EXPECT_LE(Right(quads), 400.5f);
        for (const auto& q : quads) {
            EXPECT_GE(q.p0.y, -0.5f);
            EXPECT_LE(q.p1.y, 200.5f);
        }
    }
}

TEST_F(TextLayout, QuadsLandOnWholePixels) {
    for (const char* text : {"Score: 120", "AVAWay To"}) {
        // The fractional rect makes centred positions fall between pixels, so unrounded output
        // would show. Only p0 needs checking, as a quad's size is a whole number of texels.
        for (const auto& q : Layout(text, {333.3f, 77.7f}, TextAlignment::MiddleCenter)) {
            EXPECT_EQ(q.p0.x, std::round(q.p0.x));
            EXPECT_EQ(q.p0.y, std::round(q.p0.y));
        }
    }
}

TEST_F(TextLayout, KerningMovesThePen) {
    // Makes sure the font really tightens this pair, as the comparison below would otherwise say
    // nothing about kerning.
    ASSERT_LT(font().Kerning(U'A', U'V'), -0.5f);
    const auto quads = Layout("AV", {500.0f, 100.0f});
    ASSERT_EQ(quads.size(), 2u);
    const float penA = quads[0].p0.x - font().GlyphFor(U'A').xoff;
    const float penV = quads[1].p0.x - font().GlyphFor(U'V').xoff;
    EXPECT_NEAR(penV - penA, font().GlyphFor(U'A').advance + font().Kerning(U'A', U'V'), 1.0f);
}

TEST_F(TextLayout, LinesBreakAtNewlinesAndWrapAtSpaces) {
    // Used with 5 pixels to spare, so that "CRAZY MODE" fits on a line but the next word does not.
    const float crazyMode = PenWidth(U"CRAZY MODE");
    // Expected lines are written without spaces because Lines drops them. A width of 1 is narrower
    // than a letter, so every space becomes a break but words stay whole, while a width of 0 turns
    // wrapping off. In the case with five spaces the limit falls inside the run, and the rest of
    // it must neither indent the second line nor make a line of its own.
    const struct {
        const char* name;
        std::u32string text;
        float width;
        std::vector<std::u32string> lines;
    } cases[] = {
        {"fits", U"CRAZY MODE UNLOCKED", 1000.0f, {U"CRAZYMODEUNLOCKED"}},
        {"wraps at the last space that fits",
         U"CRAZY MODE UNLOCKED",
         crazyMode + 5.0f,
         {U"CRAZYMODE", U"UNLOCKED"}},
        {"a word per line", U"one two three", 1.0f, {U"one", U"two", U"three"}},
        {"spaces at the wrap go", U"one     two", PenWidth(U"one  "), {U"one", U"two"}},
        {"no width, no wrapping", U"CRAZY MODE UNLOCKED", 0.0f, {U"CRAZYMODEUNLOCKED"}},
        {"newline", U"Score: 120\nBest: 2163", 1000.0f, {U"Score:120", U"Best:2163"}},
        {"empty lines keep their height", U"3\n\n2", 1000.0f, {U"3", U"", U"2"}},
        {"carriage returns are ignored", U"3\r\n2", 1000.0f, {U"3", U"2"}},
        {"newline and wrap together",
         U"Level: 30\nCRAZY MODE UNLOCKED",
         crazyMode + 5.0f,
         {U"Level:30", U"CRAZYMODE", U"UNLOCKED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string utf8;
        for (char32_t ch : c.text)
            utf8 += char(ch);  // ASCII only in this table
        // Lines would count a carriage return as a visible character, and the number of quads
        // would no longer match.
        std::u32string visibleText;
        for (char32_t ch : c.text)
            if (ch != U'\r') visibleText += ch;
        const auto quads = Layout(utf8, {c.width, 500.0f});
        EXPECT_EQ(Lines(visibleText, quads), c.lines);
    }
}

TEST_F(TextLayout, WrappedLinesFitAndAlignOnTheirOwn) {
    const float width = PenWidth(U"CRAZY MODE") + 5.0f;
    const auto quads = Layout("CRAZY MODE UNLOCKED", {width, 300.0f}, TextAlignment::UpperRight);
    ASSERT_EQ(quads.size(), 17u);
    EXPECT_LE(Right(quads), width + 0.5f);
    // Each line ends at the right edge by its own pen width (the trailing space left out).
    const float unlockedLeft = quads[9].p0.x - font().GlyphFor(U'U').xoff;
    EXPECT_NEAR(unlockedLeft, width - PenWidth(U"UNLOCKED"), 1.0f);
    const float crazyLeft = quads[0].p0.x - font().GlyphFor(U'C').xoff;
    EXPECT_NEAR(crazyLeft, width - PenWidth(U"CRAZY MODE"), 1.0f);
}

TEST_F(TextLayout, TooLongAWordOverflowsInsteadOfBeingDropped) {
    const std::string word = "UNLOCKEDUNLOCKED";
    // Half the word's length in letters, and with no space in it there is nowhere to wrap. The ink
    // should therefore span nearly twice the rect, and 1.8 leaves room for the side bearings.
    const float width = PenWidth(U"UNLOCKED");
    for (TextAlignment a :
         {TextAlignment::MiddleLeft, TextAlignment::MiddleCenter, TextAlignment::MiddleRight}) {
        SCOPED_TRACE(int(a));
        const auto quads = Layout(word, {width, 10.0f}, a);
        ASSERT_EQ(quads.size(), word.size());
        EXPECT_GT(Right(quads) - Left(quads), width * 1.8f);
        // Aligned right, the line starts about one whole rect width to the left of the rect, at
        // width - 2 * width.
        if (a == TextAlignment::MiddleRight) {
            EXPECT_LT(Left(quads), -width * 0.8f);
        }
        // Taller than its rect, still centred on it rather than cut.
        EXPECT_LT(quads[0].p0.y, 0.0f);
        EXPECT_GT(quads[0].p1.y, 10.0f);
    }
    // Three lines in a rect one line tall: all kept, the block centred on the rect.
    const auto quads =
        Layout("3\n2\n1", {100.0f, font().lineHeight()}, TextAlignment::MiddleCenter);
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(Lines(U"3\n2\n1", quads), (std::vector<std::u32string>{U"3", U"2", U"1"}));
}

TEST_F(TextLayout, UvsPointAtEachGlyphsAtlasRect) {
    const std::u32string text = U"Score:120";
    const auto quads = Layout("Score: 120", {1000.0f, 100.0f});
    ASSERT_EQ(quads.size(), text.size());
    // Read after the layout, because laying out text can add glyphs and make the atlas taller.
    const float w = float(font().atlasWidth()), h = float(font().atlasHeight());
    for (size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        const paint::Glyph& g = font().GlyphFor(text[i]);
        EXPECT_FLOAT_EQ(quads[i].uv0.x * w, float(g.x0));
        EXPECT_FLOAT_EQ(quads[i].uv0.y * h, float(g.y0));
        EXPECT_FLOAT_EQ(quads[i].uv1.x * w, float(g.x1));
        EXPECT_FLOAT_EQ(quads[i].uv1.y * h, float(g.y1));
        // One texel per pixel.
        EXPECT_FLOAT_EQ(quads[i].p1.x - quads[i].p0.x, float(g.x1 - g.x0));
        EXPECT_FLOAT_EQ(quads[i].p1.y - quads[i].p0.y, float(g.y1 - g.y0));
    }
}

TEST_F(TextLayout, UvsMatchTheAtlasAfterItGrewDuringTheLayout) {
    std::string error;
    // A font of its own, so growing the atlas leaves the shared one as it was. The large size
    // makes the glyphs fill it sooner.
    auto big = paint::Font::Load("DejaVu Sans", false, 96.0f, error);
    ASSERT_TRUE(big) << error;
    std::u32string text;
    std::string utf8;
    for (char32_t c = 0x0400; c < 0x0530; ++c) {  // Cyrillic, none of it prebaked
        text += c;
        // Two-byte UTF-8, which suffices for code points up to 0x7FF: 0x0410 becomes 0xD0 0x90.
        utf8 += char(0xC0 | (c >> 6));
        utf8 += char(0x80 | (c & 0x3F));
    }
    const int height = big->atlasHeight();
    const auto quads = paint::LayoutText(*big, utf8, {0.0f, 0.0f}, TextAlignment::UpperLeft);
    // UVs are fractions of the atlas height, so those computed before it grew would be wrong: row
    // 300 is 0.586 of a height of 512 but 0.293 of 1024. Without growth the test would pass and
    // prove nothing.
    ASSERT_GT(big->atlasHeight(), height) << "the test needs the atlas to grow";
    // Characters without ink get no quad, so they are left out here to keep the two lists in step.
    // Glyphs are stored by value, which keeps them valid whatever later lookups do inside the
    // font.
    std::vector<paint::Glyph> inked;
    for (char32_t c : text)
        if (const paint::Glyph& g = big->GlyphFor(c); g.x1 > g.x0) inked.push_back(g);
    ASSERT_EQ(quads.size(), inked.size());
    const float w = float(big->atlasWidth()), h = float(big->atlasHeight());
    for (size_t i = 0; i < quads.size(); ++i) {
        EXPECT_FLOAT_EQ(quads[i].uv0.x * w, float(inked[i].x0)) << i;
        EXPECT_FLOAT_EQ(quads[i].uv0.y * h, float(inked[i].y0)) << i;
        EXPECT_FLOAT_EQ(quads[i].uv1.y * h, float(inked[i].y1)) << i;
        EXPECT_LE(quads[i].uv1.y, 1.0f);
    }
}

TEST_F(TextLayout, BrokenUtf8AndUnknownCharactersStillDraw) {
    const paint::Glyph& replacement = font().GlyphFor(paint::kReplacementCharacter);
    const paint::Glyph& question = font().GlyphFor(U'?');
    const float w = float(font().atlasWidth());
    // Undecodable input draws the replacement character, while a valid character the font lacks
    // draws a question mark. Two invalid bytes give two replacements, but a sequence cut short
    // gives one. The space has no quad, so the first replacement after "Best " is at index 4. The
    // literal "3\x80" "2" is split because a hex escape would otherwise take in the 2.
    const struct {
        const char* name;
        std::string bytes;
        size_t quads;
        std::vector<size_t> replaced, questioned;  // quad indices
    } cases[] = {
        {"invalid bytes", "Best \xFF\xFE", 6, {4, 5}, {}},
        {"cut at the end", "Best \xE2\x82", 5, {4}, {}},
        {"a lone continuation",
         "3\x80"
         "2",
         3,
         {1},
         {}},
        {"no glyph in the font", "\xE6\x97\xA5 3", 2, {}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap block, so a read past the end is caught.
        auto block = std::make_unique<char[]>(c.bytes.size());
        std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
        const auto quads = paint::LayoutText(font(), std::string_view(block.get(), c.bytes.size()),
                                             {500.0f, 100.0f}, TextAlignment::MiddleCenter);
        ASSERT_EQ(quads.size(), c.quads);
        // A fallback glyph is recognised by its left edge in the atlas alone. Multiplying by the
        // width turns the UV back into a texel column.
        for (size_t i : c.replaced)
            EXPECT_FLOAT_EQ(quads[i].uv0.x * w, float(replacement.x0));
        for (size_t i : c.questioned)
            EXPECT_FLOAT_EQ(quads[i].uv0.x * w, float(question.x0));
    }
}

}  // namespace
