// Icon: the game's own icon, drawn by code: an octagonal tunnel mouth with a rider in front of
// it. The window's icon and the reminders' "small_icon" and "large_icon" are this drawing; the
// installer can call it at build time for every size it needs.
//
// DrawIcon(size) gives size x size RGBA8 pixels, rows top-down, straight (not premultiplied)
// alpha. Every shape is a signed distance turned into coverage, so the edges are anti-aliased at
// any size; outside the octagon the pixels are fully transparent. Sizes from 1 to 4096; any
// other gives an empty vector.
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

std::vector<uint8_t> DrawIcon(int size);

}  // namespace paint
