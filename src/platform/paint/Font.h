// Font: one typeface at one pixel height, its glyphs rasterised into a shared coverage atlas.
//
// The renderer loads one Font per family, style and pixel height it draws, on the main thread,
// and keeps it for as long as it draws text. Glyphs are rasterised on first use and packed into
// the atlas on shelves ('?' from the start: code points without a glyph borrow it). The atlas
// has room for Latin-1 before it first grows, and only grows: a glyph's pixel rectangle never
// moves once baked, so Glyph values stay valid, but the atlas size (and so any UV computed from
// it) changes when it grows. atlasVersion() changes whenever atlas pixels change; the renderer
// re-uploads the texture when it sees a new value.
// A Font is not thread-safe. Load and FindInBackground may be called from any thread: each family
// is looked up through fontconfig once per process, and the faces of one file share its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace paint {

struct Glyph {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rectangle in the atlas, pixels; empty for blank glyphs
    float xoff = 0.0f, yoff = 0.0f;      // from the pen position to the quad's top-left, y down
    float advance = 0.0f;                // pen movement to the next glyph, before kerning
};

class Font {
  public:
    // Looks the family up through fontconfig (bold picks the bold style) and loads the file it
    // names. On failure: an empty pointer and one line in error, e.g.
    // "font: DejaVu Sans not found through fontconfig; install the package fonts-dejavu-core".
    // In the browser the files come with the page instead, in /fonts (DejaVuSans-Bold.ttf).
    static std::unique_ptr<Font> Load(const std::string& family, bool bold, float pixelHeight,
                                      std::string& error);
    // Starts looking the family up (both weights) on a thread of its own, so that the first Load
    // does not wait for fontconfig: a window's start-up calls it before it opens the window.
    static void FindInBackground(const std::string& family);
    // Loads a TrueType file directly. Same failure convention; the line names the file.
    static std::unique_ptr<Font> LoadFile(const std::string& path, float pixelHeight,
                                          std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics in pixels. ascent is above the baseline (positive), descent below it (negative,
    // as the font's tables give it); a line is ascent - descent + lineGap tall.
    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // Bakes the glyph on first use. A code point the face has no glyph for gets the glyph of
    // '?'. The reference stays valid for the Font's lifetime.
    const Glyph& GlyphFor(char32_t c);
    // Whether the face itself has a glyph for c (no '?' stand-in).
    bool HasGlyph(char32_t c) const;
    // Extra pen movement between a and b (usually zero or negative), in pixels.
    float Kerning(char32_t a, char32_t b) const;

    // 8-bit coverage, atlasWidth x atlasHeight, rows top-down.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    // Never 0 once loaded, so a renderer starting from 0 uploads the first atlas.
    int atlasVersion() const { return atlasVersion_; }

  private:
    struct Face;
    struct Shelf {
        int y, height, x;
    };

    Font();
    bool Init(std::shared_ptr<const std::vector<unsigned char>> fileData, const std::string& name,
              float pixelHeight, std::string& error);
    Glyph Bake(int glyphIndex);
    // Finds room for a w x h block; grows the atlas when no shelf has room.
    void Reserve(int w, int h, int& x, int& y);
    void Grow(int minWidth, int minHeight);
    int GlyphIndex(char32_t c) const;

    std::unique_ptr<Face> face_;
    float pixelHeight_ = 0.0f, scale_ = 0.0f;
    float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<Shelf> shelves_;
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    int atlasVersion_ = 0;
};

}  // namespace paint
