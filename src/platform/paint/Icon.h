// Icon: the game's own icon, drawn by code: an octagonal tunnel mouth with a rider in front of
// it. The window's icon, the reminders' "small_icon" and "large_icon" and the installed icons
// are this drawing; the build calls it for every size the desktop's icon theme asks for.
//
// DrawIcon(size) gives size x size RGBA8 pixels, rows top-down, straight (not premultiplied)
// alpha. Every shape is a signed distance turned into coverage, so the edges are anti-aliased at
// any size; outside the octagon the pixels are fully transparent. Sizes from 1 to 4096; any
// other gives an empty vector.
//
// IconSvg() is the same drawing as an SVG document (the icon theme's scalable icon): the same
// list of shapes, each written as a path, so the two cannot drift apart. Its strokes have the
// widths DrawIcon uses from about 34 pixels up (below that DrawIcon widens them to stay visible).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paint {

std::vector<uint8_t> DrawIcon(int size);
std::string IconSvg();

}  // namespace paint
