// TextLayout: places the glyphs of a UTF-8 string inside a rectangle, ready to draw as quads.
//
// The renderer calls LayoutText for each UI text it draws, with the Font it draws it in and the
// element's rectangle in the same pixels as the font's height. '\n' starts a new line ('\r' is
// ignored, '\t' counts as a space); a line wraps at the last space before it would pass the
// rectangle's width, and the spaces at a wrap are dropped. A word with no space in it that is
// wider than the rectangle overflows it; nothing is clipped or dropped, also not vertically. A
// width that is not above zero means no wrapping. Lines are as tall as Font::lineHeight; the
// block of lines sits at the top, middle or bottom and each line at the left, centre or right of
// the rectangle, by its pen width (trailing spaces left out). Glyph positions are whole pixels so
// glyphs map one to one onto atlas texels. Bakes any glyph it needs first, so UVs are against the
// atlas as it is when LayoutText returns.
#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/paint/Font.h"
#include "platform/ui/Text.h"

namespace paint {

struct GlyphQuad {
    glm::vec2 p0, p1;    // pixels relative to the rect's top-left, y down
    glm::vec2 uv0, uv1;  // atlas coordinates 0..1
};

// One quad per visible glyph, in reading order; blanks (spaces) get none.
std::vector<GlyphQuad> LayoutText(Font& font, std::string_view utf8, glm::vec2 rectSize,
                                  ui::TextAlignment alignment);

}  // namespace paint
