// FontTest: DejaVu Sans loads through fontconfig with sane metrics; glyphs bake once, on demand,
// into an atlas that grows without moving them; bad fonts and sizes fail with one clear line.
#include "TempFolder.h"
#include "platform/paint/Font.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// Where fonts-dejavu-core puts the face fontconfig finds for "DejaVu Sans".
constexpr const char* kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// EXPECT only notes the failure and the null pointer is still returned, so each caller asserts the
// font again before using it.
std::unique_ptr<paint::Font> LoadOrFail(bool bold, float pixelHeight) {
    std::string error;
    auto font = paint::Font::Load("DejaVu Sans", bold, pixelHeight, error);
    EXPECT_TRUE(font) << error;
    return font;
}

// The rectangle is half-open, x0 to x1 - 1 and y0 to y1 - 1, so equal edges already mean no
// pixels.
bool IsEmpty(const paint::Glyph& g) {
    return g.x1 <= g.x0 || g.y1 <= g.y0;
}

// Adds up the glyph's atlas bytes, 0 to 255 each. The atlas is stored row by row, so pixel (x, y)
// is at y * width + x; an empty glyph gives 0.
int CoverageSum(const paint::Font& font, const paint::Glyph& g) {
    int sum = 0;
    for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x)
            sum += font.atlas()[size_t(y) * font.atlasWidth() + x];
    return sum;
}

// Returns a copy in row order, which can be compared with the same glyph after the atlas has
// grown.
std::vector<uint8_t> Pixels(const paint::Font& font, const paint::Glyph& g) {
    std::vector<uint8_t> out;
    for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x)
            out.push_back(font.atlas()[size_t(y) * font.atlasWidth() + x]);
    return out;
}

// Compares the place in the atlas only, not the offsets or the advance.
bool SameRect(const paint::Glyph& a, const paint::Glyph& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(Font, LoadsDejaVuWithSaneMetrics) {
    auto font = LoadOrFail(false, 32.0f);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pixelHeight(), 32.0f);
    EXPECT_GT(font->ascent(), 0.5f * 32.0f);
    EXPECT_LT(font->descent(), 0.0f);
    EXPECT_GE(font->lineGap(), 0.0f);
    // The pixel height spans ascent to descent.
    EXPECT_NEAR(font->ascent() - font->descent(), 32.0f, 0.5f);
    // The descent is negative, so subtracting it adds the part below the baseline: 25 - (-7) + 0
    // would give 32.
    EXPECT_NEAR(font->lineHeight(), font->ascent() - font->descent() + font->lineGap(), 1e-4f);
    EXPECT_GT(font->atlasWidth(), 0);
    EXPECT_GT(font->atlasHeight(), 0);
    // One byte of coverage per pixel, with no padding at the row ends.
    EXPECT_EQ(font->atlas().size(), size_t(font->atlasWidth()) * size_t(font->atlasHeight()));
    // A loaded font never reports version 0 here, so a user whose last seen version starts at 0
    // notices the first atlas.
    EXPECT_NE(font->atlasVersion(), 0);
}

TEST(Font, BoldIsTheBoldFace) {
    auto regular = LoadOrFail(false, 32.0f);
    auto bold = LoadOrFail(true, 32.0f);
    ASSERT_TRUE(regular && bold);
    EXPECT_GT(bold->GlyphFor(U'W').advance, regular->GlyphFor(U'W').advance + 1.0f);
    // The letter l is little more than a stem, so its ink measures the stroke's thickness. Bold
    // must have over 5/4 of the regular sum; multiplying first keeps the integer division from
    // losing much.
    EXPECT_GT(CoverageSum(*bold, bold->GlyphFor(U'l')),
              CoverageSum(*regular, regular->GlyphFor(U'l')) * 5 / 4);
}

TEST(Font, InkedGlyphsHaveCoverageAndBlanksHaveNone) {
    auto font = LoadOrFail(false, 32.0f);
    ASSERT_TRUE(font);
    const paint::Glyph& a = font->GlyphFor(U'A');
    ASSERT_FALSE(IsEmpty(a));
    // 255 * 20 is the ink of twenty fully covered pixels.
    EXPECT_GT(CoverageSum(*font, a), 255 * 20);
    // A capital stands on the baseline and reaches about three quarters of the height.
    EXPECT_LT(a.yoff, -0.6f * 32.0f);
    EXPECT_GT(a.yoff, -font->ascent() - 1.0f);
    // yoff is the top edge relative to the baseline, negative above it. Adding the rows gives the
    // bottom edge: a top of -23 with 23 rows ends at 0, on the baseline.
    EXPECT_NEAR(a.yoff + float(a.y1 - a.y0), 0.0f, 1.0f);
    EXPECT_GT(a.advance, float(a.x1 - a.x0) * 0.8f);
    // A descender goes below it.
    const paint::Glyph& g = font->GlyphFor(U'g');
    EXPECT_GT(g.yoff + float(g.y1 - g.y0), 3.0f);

    // A blank has no pixels but still needs an advance, or words would run together.
    const paint::Glyph& space = font->GlyphFor(U' ');
    EXPECT_TRUE(IsEmpty(space));
    EXPECT_EQ(CoverageSum(*font, space), 0);
    EXPECT_GT(space.advance, 4.0f);
}

TEST(Font, GlyphsKeepClearOfEachOtherAndAreBakedOnce) {
    auto font = LoadOrFail(false, 24.0f);
    ASSERT_TRUE(font);
    std::vector<paint::Glyph> glyphs;
    // 0x21 to 0x7E gives 94 glyphs and the Latin-1 range below another 94. They are stored as
    // copies, so the second lookup has something independent to be compared with.
    for (char32_t c = 0x21; c < 0x7F; ++c)
        glyphs.push_back(font->GlyphFor(c));
    for (char32_t c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD) glyphs.push_back(font->GlyphFor(c));  // the soft hyphen may be blank
    // Taken after everything is baked; any later change would mean a glyph was baked again.
    const int version = font->atlasVersion();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const paint::Glyph& a = glyphs[i];
        ASSERT_FALSE(IsEmpty(a)) << i;
        // The outermost row and column of the atlas stay clear as well, on all four sides.
        EXPECT_GE(a.x0, 1);
        EXPECT_GE(a.y0, 1);
        EXPECT_LE(a.x1, font->atlasWidth() - 1);
        EXPECT_LE(a.y1, font->atlasHeight() - 1);
        // At least one clear pixel between any two, so filtering never picks up a neighbour.
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const paint::Glyph& b = glyphs[j];
            // One clear column or row on any side is enough. Edges are half-open: with a.x1 = 10
            // the last inked column is 9, so b.x0 = 11 leaves column 10 free and passes, while
            // b.x0 = 10 fails.
            const bool apart =
                a.x1 + 1 <= b.x0 || b.x1 + 1 <= a.x0 || a.y1 + 1 <= b.y0 || b.y1 + 1 <= a.y0;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " touch";
        }
    }
    // Glyphs were pushed in code order, so c - 0x21 is the index: 'A', 0x41, is entry 32.
    for (char32_t c = 0x21; c < 0x7F; ++c)
        EXPECT_TRUE(SameRect(font->GlyphFor(c), glyphs[c - 0x21])) << uint32_t(c);
    EXPECT_EQ(font->atlasVersion(), version) << "baked glyphs were baked again";
}

TEST(Font, BakesOnDemandOnceAndKeepsEarlierGlyphsWhenTheAtlasGrows) {
    auto font = LoadOrFail(false, 96.0f);
    ASSERT_TRUE(font);
    // Copied, unlike zhe below, so the state before the growth is kept for comparison.
    const paint::Glyph a = font->GlyphFor(U'A');
    const std::vector<uint8_t> aPixels = Pixels(*font, a);
    const int height = font->atlasHeight();

    int version = font->atlasVersion();
    const paint::Glyph& zhe = font->GlyphFor(0x0416);  // Cyrillic, not prebaked
    EXPECT_FALSE(IsEmpty(zhe));
    EXPECT_GT(CoverageSum(*font, zhe), 0);
    // A new glyph must change the version, since that is how a user of the atlas can tell that its
    // own copy is out of date.
    EXPECT_NE(font->atlasVersion(), version);
    version = font->atlasVersion();
    // The same address, not just equal values: callers may hold on to the reference.
    EXPECT_EQ(&font->GlyphFor(0x0416), &zhe);
    EXPECT_EQ(font->atlasVersion(), version) << "a baked glyph was baked again";

    // 304 code points at 96 pixels, enough to outgrow the first atlas.
    for (char32_t c = 0x0400; c < 0x0530; ++c)
        font->GlyphFor(c);
    // Without growth the checks below would pass and prove nothing, so the test stops here.
    ASSERT_GT(font->atlasHeight(), height) << "the test needs the atlas to grow";
    EXPECT_EQ(font->atlas().size(), size_t(font->atlasWidth()) * size_t(font->atlasHeight()));
    EXPECT_TRUE(SameRect(font->GlyphFor(U'A'), a));
    EXPECT_EQ(Pixels(*font, font->GlyphFor(U'A')), aPixels);
    // Reads through the reference taken before the growth, so the glyph must neither have moved in
    // memory nor lost its pixels.
    EXPECT_GT(CoverageSum(*font, zhe), 0);
}

TEST(Font, DisplaySizedFacesBakeWhatTheyDraw) {
    auto font = LoadOrFail(true, 1024.0f);
    ASSERT_TRUE(font);
    const paint::Glyph three = font->GlyphFor(U'3');
    ASSERT_FALSE(IsEmpty(three));
    // A digit should be about as tall as a capital: between 614.4 and 870.4 pixels at this size.
    EXPECT_GT(three.y1 - three.y0, 0.6f * 1024.0f);
    EXPECT_LT(three.y1 - three.y0, 0.85f * 1024.0f);
    const std::vector<uint8_t> threePixels = Pixels(*font, three);
    for (char32_t c : std::u32string_view(U"W0123456789"))
        font->GlyphFor(c);
    // The width stays within 2048 even for eleven glyphs of this size, so further room has to come
    // from the height.
    EXPECT_LE(font->atlasWidth(), 2048);
    for (char32_t c : std::u32string_view(U"W0123456789")) {
        const paint::Glyph& g = font->GlyphFor(c);
        // Looked up again after all are baked, so the edges are checked against the final atlas.
        EXPECT_LE(g.x1, font->atlasWidth());
        EXPECT_LE(g.y1, font->atlasHeight());
    }
    // The digit baked first must keep its pixels through all the later baking.
    EXPECT_EQ(Pixels(*font, font->GlyphFor(U'3')), threePixels);
}

TEST(Font, CodePointsWithoutAGlyphGetTheQuestionMark) {
    auto font = LoadOrFail(false, 32.0f);
    ASSERT_TRUE(font);
    const paint::Glyph& question = font->GlyphFor(U'?');
    ASSERT_FALSE(IsEmpty(question));
    // The last two values lie beyond 0x10FFFF, the end of Unicode, and must fall back like the
    // others.
    for (char32_t c : {char32_t(0x65E5) /* CJK */, char32_t(0xE000), char32_t(0x10FFFD),
                       char32_t(0x110000), std::numeric_limits<char32_t>::max()}) {
        SCOPED_TRACE(uint32_t(c));
        // HasGlyph tells the truth about the face, while GlyphFor hides the gap behind the
        // question mark.
        EXPECT_FALSE(font->HasGlyph(c));
        const paint::Glyph& g = font->GlyphFor(c);
        EXPECT_TRUE(SameRect(g, question));
        EXPECT_EQ(g.advance, question.advance);
    }
    EXPECT_TRUE(font->HasGlyph(U'A'));
    // The replacement character has a glyph of its own in this face and does not count as missing.
    EXPECT_TRUE(font->HasGlyph(0xFFFD));
}

TEST(Font, KerningPullsKnownPairsTogether) {
    auto font = LoadOrFail(false, 32.0f);
    ASSERT_TRUE(font);
    // Negative values move the second glyph closer to the first, in pixels at this font's height.
    EXPECT_LT(font->Kerning(U'A', U'V'), -0.5f);
    EXPECT_LT(font->Kerning(U'T', U'o'), -0.5f);
    EXPECT_EQ(font->Kerning(U'o', U'o'), 0.0f);
    // Digits must not be kerned, so numbers keep an even spacing.
    EXPECT_EQ(font->Kerning(U'1', U'2'), 0.0f);
}

TEST(Font, MissingFamiliesNameThemselvesAndThePackage) {
    // A missing DejaVu face brings the hint about the package; for another family the message only
    // has to name it.
    const struct {
        std::string family;
        std::string mention;
    } cases[] = {
        {"DejaVu Nonexistent", "install the package fonts-dejavu-core"},
        {"Octaroll No Such Family", "Octaroll No Such Family not found through fontconfig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        std::string error;
        // fontconfig answers an unknown family with its nearest match, so Load has to notice the
        // substitution instead of returning some other face.
        EXPECT_FALSE(paint::Font::Load(c.family, false, 24.0f, error));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Font, BadFilesAndSizesFailWithOneLine) {
    std::ifstream in(kDejaVuFile, std::ios::binary);
    ASSERT_TRUE(in) << kDejaVuFile;
    const std::string real{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const testing_support::TempFolder folder("octaroll-font-test");
    const std::string dir = folder.path().string() + "/";
    // Returns the path so it can be called inside the table. The temporary stream closes at the
    // end of its statement, so the bytes are in the file before it is loaded.
    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // The first 40 bytes hold the 12-byte header, one 16-byte table record and part of the next;
    // the half file has tables cut off. NaN needs its own row because every ordered comparison
    // with it is false, so a check for too small or too large alone would let it through.
    const struct {
        std::string path;
        float pixelHeight;
        std::string mention;
    } cases[] = {
        {dir + "octaroll-no-such-font.ttf", 24.0f, "cannot open"},
        {write("octaroll-empty.ttf", ""), 24.0f, "not a TrueType or OpenType font"},
        {write("octaroll-text.ttf", "Score: 120 and no font at all"), 24.0f, "not a TrueType"},
        {write("octaroll-head.ttf", real.substr(0, 40)), 24.0f, "not a TrueType"},
        {write("octaroll-half.ttf", real.substr(0, real.size() / 2)), 24.0f, "not a TrueType"},
        {kDejaVuFile, 0.0f, "pixel height"},
        {kDejaVuFile, -12.0f, "pixel height"},
        {kDejaVuFile, 5000.0f, "pixel height"},
        {kDejaVuFile, std::numeric_limits<float>::quiet_NaN(), "pixel height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.pixelHeight));
        std::string error;
        EXPECT_FALSE(paint::Font::LoadFile(c.path, c.pixelHeight, error));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
        // The path must be in the message, so the user can tell which file failed.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    // The same file loads at a valid height, so the height rows above failed because of the height
    // and not the file.
    auto direct = paint::Font::LoadFile(kDejaVuFile, 24.0f, error);
    ASSERT_TRUE(direct) << error;
    EXPECT_FALSE(IsEmpty(direct->GlyphFor(U'A')));
}

}  // namespace
