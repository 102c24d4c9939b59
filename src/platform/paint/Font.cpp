// Font: fontconfig finds the file, stb_truetype reads and rasterises it, shelves pack the atlas.
#include "platform/paint/Font.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace paint {

namespace {

constexpr int kPadding = 2;  // clear pixels around every glyph, so filtering never bleeds
constexpr float kMaxPixelHeight = 1024.0f;

uint32_t ReadU32(const std::vector<unsigned char>& d, size_t at) {
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) |
           uint32_t(d[at + 3]);
}

// stb_truetype trusts the table directory it is given; a truncated or foreign file would have
// it read past the end. Checks that the directory and every table it lists lie inside the file.
bool TableDirectoryFits(const std::vector<unsigned char>& d, size_t start) {
    const size_t size = d.size();
    if (start > size || size - start < 12) return false;
    const uint32_t version = ReadU32(d, start);
    if (version != 0x00010000u && version != 0x74727565u /* true */ &&
        version != 0x4F54544Fu /* OTTO */)
        return false;
    const size_t numTables = (size_t(d[start + 4]) << 8) | d[start + 5];
    if (numTables == 0 || (size - start - 12) / 16 < numTables) return false;
    for (size_t i = 0; i < numTables; ++i) {
        const size_t record = start + 12 + 16 * i;
        const uint64_t offset = ReadU32(d, record + 8), length = ReadU32(d, record + 12);
        if (offset + length > size) return false;
    }
    return true;
}

// The offset of the first face: 0 for a plain file, the first entry of a collection.
bool FirstFaceOffset(const std::vector<unsigned char>& d, size_t& offset) {
    offset = 0;
    if (d.size() >= 16 && std::memcmp(d.data(), "ttcf", 4) == 0) offset = ReadU32(d, 12);
    return TableDirectoryFits(d, offset);
}

bool HeightFits(const std::string& path, float pixelHeight, std::string& error) {
    if (pixelHeight > 0.0f && pixelHeight <= kMaxPixelHeight) return true;
    error = "font: " + path + ": pixel height must be above 0 and at most 1024, got " +
            std::to_string(pixelHeight);
    return false;
}

// The file of family in each weight, or empty with the error set.
struct Found {
    std::string path[2], error[2];  // [bold]
};

#ifdef __EMSCRIPTEN__

// A browser has no fontconfig: the bundle carries the files, in /fonts, under the names Debian's
// package gives them ("DejaVu Sans" in bold is /fonts/DejaVuSans-Bold.ttf).
Found FindFamily(const std::string& family) {
    std::string name;
    for (const char c : family)
        if (c != ' ') name += c;
    Found found;
    for (const bool bold : {false, true}) {
        const std::string file = "/fonts/" + name + (bold ? "-Bold" : "") + ".ttf";
        if (std::ifstream(file, std::ios::binary))
            found.path[bold] = file;
        else
            found.error[bold] =
                "font: " + family + (bold ? " Bold" : "") + " is not in the bundle (" + file + ")";
    }
    return found;
}

#else

std::string PackageHint(const std::string& family) {
    if (strncasecmp(family.c_str(), "DejaVu", 6) == 0)
        return "install the package fonts-dejavu-core";
    return "install a package that provides it";
}

// The file fontconfig picks for family in each weight, or empty (and the error set) where it
// only has a stand-in. One private configuration for both, destroyed after the lookup: the
// process-wide one that FcInit keeps is never freed. Loading it reads every font folder's cache
// (tens of milliseconds), so each family is looked up once per process.
Found FindFamily(const std::string& family) {
    Found found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        for (std::string& e : found.error)
            e = "font: fontconfig could not load its configuration; looking for " + family;
        return found;
    }
    for (const bool bold : {false, true}) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);

        // fontconfig always answers with something; only the family asked for will do.
        std::string& file = found.path[bold];
        bool sameFamily = false;
        if (match) {
            FcChar8* value = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
                if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0)
                    sameFamily = true;
            if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
                file = reinterpret_cast<const char*>(value);
            FcPatternDestroy(match);
        }
        if (file.empty())
            found.error[bold] = "font: " + family + (bold ? " Bold" : "") +
                                " not found through fontconfig; " + PackageHint(family);
    }
    FcConfigDestroy(config);
    return found;
}

#endif

// Every family asked for, with its answer (or the answer to come), and the bytes of every file
// read, which the faces of one file (each size the UI draws at) share.
struct Lookups {
    std::mutex mutex;
    std::map<std::string, std::shared_future<Found>> families;
    std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> files;
};

Lookups& TheLookups() {
    static Lookups lookups;
    return lookups;
}

std::shared_future<Found> LookUp(const std::string& family, std::launch how) {
    Lookups& l = TheLookups();
    const std::lock_guard<std::mutex> held(l.mutex);
    auto it = l.families.find(family);
    if (it == l.families.end())
        it = l.families.emplace(family, std::async(how, FindFamily, family).share()).first;
    return it->second;
}

}  // namespace

struct Font::Face {
    // stb_truetype reads from it for the Font's lifetime; faces of one file share it.
    std::shared_ptr<const std::vector<unsigned char>> data;
    stbtt_fontinfo info{};
};

Font::Font() : face_(std::make_unique<Face>()) {}
Font::~Font() = default;

void Font::FindInBackground(const std::string& family) {
#ifdef __EMSCRIPTEN__
    // The bundle's files are found at once, and a page may have no threads to spare.
    (void)family;
#else
    LookUp(family, std::launch::async);
#endif
}

std::unique_ptr<Font> Font::Load(const std::string& family, bool bold, float pixelHeight,
                                 std::string& error) {
    const Found found = LookUp(family, std::launch::deferred).get();
    const std::string& path = found.path[bold];
    if (path.empty()) {
        error = found.error[bold];
        return nullptr;
    }
    if (!HeightFits(path, pixelHeight, error)) return nullptr;
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    {
        Lookups& l = TheLookups();
        const std::lock_guard<std::mutex> held(l.mutex);
        std::shared_ptr<const std::vector<unsigned char>>& kept = l.files[path];
        if (!kept) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                error = "font: cannot open " + path;
                return nullptr;
            }
            kept = std::make_shared<const std::vector<unsigned char>>(
                std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        bytes = kept;
    }
    std::unique_ptr<Font> font(new Font());
    if (!font->Init(std::move(bytes), path, pixelHeight, error)) return nullptr;
    return font;
}

std::unique_ptr<Font> Font::LoadFile(const std::string& path, float pixelHeight,
                                     std::string& error) {
    if (!HeightFits(path, pixelHeight, error)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "font: cannot open " + path;
        return nullptr;
    }
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    std::unique_ptr<Font> font(new Font());
    if (!font->Init(std::make_shared<const std::vector<unsigned char>>(std::move(data)), path,
                    pixelHeight, error))
        return nullptr;
    return font;
}

bool Font::Init(std::shared_ptr<const std::vector<unsigned char>> fileData, const std::string& name,
                float pixelHeight, std::string& error) {
    face_->data = std::move(fileData);
    size_t offset = 0;
    if (!FirstFaceOffset(*face_->data, offset) ||
        !stbtt_InitFont(&face_->info, face_->data->data(), int(offset))) {
        error = "font: " + name + " is not a TrueType or OpenType font";
        return false;
    }
    pixelHeight_ = pixelHeight;
    scale_ = stbtt_ScaleForPixelHeight(&face_->info, pixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &lineGap);
    ascent_ = float(ascent) * scale_;
    descent_ = float(descent) * scale_;
    lineGap_ = float(lineGap) * scale_;

    // Room for Latin-1 on a few shelves at the start; Grow takes over beyond that. Widths stay
    // at most 2048 so the texture fits any GL 3.3 driver's limits for as long as possible.
    int width = 256;
    while (width < 2048 && width < pixelHeight * 12.0f)
        width *= 2;
    atlasWidth_ = width;
    atlasHeight_ = std::max(64, width / 4);
    atlas_.assign(size_t(atlasWidth_) * size_t(atlasHeight_), 0);
    ++atlasVersion_;

    // First, since unknown code points borrow it; the rest as text asks for them (a screen
    // shows a few dozen of a face's glyphs, and rasterising all of Latin-1 for every face of
    // the first frame cost its start several milliseconds).
    GlyphFor(U'?');
    return true;
}

int Font::GlyphIndex(char32_t c) const {
    int index = c <= 0x10FFFF ? stbtt_FindGlyphIndex(&face_->info, int(c)) : 0;
    if (index == 0) index = stbtt_FindGlyphIndex(&face_->info, '?');
    return index;
}

bool Font::HasGlyph(char32_t c) const {
    return c <= 0x10FFFF && stbtt_FindGlyphIndex(&face_->info, int(c)) != 0;
}

const Glyph& Font::GlyphFor(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    if (c != U'?' && !HasGlyph(c)) {
        const Glyph stand = GlyphFor(U'?');
        return glyphs_.emplace(c, stand).first->second;
    }
    // A face without '?' falls back to its missing-glyph box (index 0).
    return glyphs_.emplace(c, Bake(GlyphIndex(c))).first->second;
}

float Font::Kerning(char32_t a, char32_t b) const {
    return float(stbtt_GetGlyphKernAdvance(&face_->info, GlyphIndex(a), GlyphIndex(b))) * scale_;
}

Glyph Font::Bake(int glyphIndex) {
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face_->info, glyphIndex, &advance, &bearing);
    g.advance = float(advance) * scale_;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&face_->info, glyphIndex, scale_, scale_, &ix0, &iy0, &ix1, &iy1);
    const int w = ix1 - ix0, h = iy1 - iy0;
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(&face_->info, glyphIndex)) return g;

    int x = 0, y = 0;
    Reserve(w, h, x, y);
    stbtt_MakeGlyphBitmap(&face_->info, atlas_.data() + size_t(y) * atlasWidth_ + x, w, h,
                          atlasWidth_, scale_, scale_, glyphIndex);
    ++atlasVersion_;
    g.x0 = x;
    g.y0 = y;
    g.x1 = x + w;
    g.y1 = y + h;
    g.xoff = float(ix0);
    g.yoff = float(iy0);
    return g;
}

void Font::Reserve(int w, int h, int& x, int& y) {
    // Best fit among shelves not much taller than the glyph, so tall shelves are not wasted on
    // commas.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height < h || s.height > h + h / 3 + 2) continue;
        if (s.x + w + kPadding > atlasWidth_) continue;
        if (!best || s.height < best->height) best = &s;
    }
    if (!best) {
        const int top =
            shelves_.empty() ? kPadding : shelves_.back().y + shelves_.back().height + kPadding;
        Grow(w + 2 * kPadding, top + h + kPadding);
        shelves_.push_back({top, h, kPadding});
        best = &shelves_.back();
    }
    x = best->x;
    y = best->y;
    best->x += w + kPadding;
}

void Font::Grow(int minWidth, int minHeight) {
    int width = atlasWidth_, height = atlasHeight_;
    while (width < minWidth)
        width *= 2;
    while (height < minHeight)
        height *= 2;
    if (width == atlasWidth_ && height == atlasHeight_) return;
    // Rows keep their place, so every baked rectangle stays where it is.
    std::vector<uint8_t> grown(size_t(width) * size_t(height), 0);
    for (int row = 0; row < atlasHeight_; ++row)
        std::copy_n(atlas_.begin() + ptrdiff_t(row) * atlasWidth_, atlasWidth_,
                    grown.begin() + ptrdiff_t(row) * width);
    atlas_ = std::move(grown);
    atlasWidth_ = width;
    atlasHeight_ = height;
    ++atlasVersion_;
}

}  // namespace paint
