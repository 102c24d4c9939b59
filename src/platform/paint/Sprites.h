// Sprites: the UI's images, drawn by code as white coverage on transparent.
//
// The renderer asks for each sprite id once per size it needs and keeps the result as a texture;
// the image's colour tints it. Every shape is a signed distance in pixels turned into coverage,
// so edges are anti-aliased at any size and nothing reaches the outer pixel row except the
// panel, whose edges are meant to meet its neighbours when stretched.
//
// Ids (size x size unless said):
//   "rounded-panel"      rounded rectangle filling the image; border > 0: draw as nine-slice
//   "rounded-panel-dim"  the same at half coverage
//   "circle", "badge", "knob"   filled circle
//   "ring"               circle outline
//   "arrow-left", "arrow-right" chevron-like arrowheads
//   "play"               triangle pointing right
//   "pause"              two upright bars
//   "lock"               padlock: body with keyhole, shackle on top
//   "speaker-on", "speaker-off" speaker with sound waves / with a cross
//                        ("sound_on", "sound_off" are the same two)
//   "star"               five-pointed star, one point up
//   "gear"               a cog with eight teeth and a hole (the settings)
//   "link-rate"          a star in a ring (rate the game)
//   "link-review"        a speech bubble with a star cut out (a rating on a social page)
//   "link-chat"          a speech bubble with three dots cut out (a social feed)
//   "link-people"        two people side by side (a community's page)
//   "switch-track"       pill, size wide and size / 2 tall
// An unknown id, or a size below 1 or above 4096, gives false and leaves out untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paint {

struct Sprite {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // 8-bit coverage, rows top-down
    int border = 0;              // > 0: nine-slice with this border in pixels (panels)
};

bool MakeSprite(const std::string& id, int size, Sprite& out);

}  // namespace paint
