// Palette: the threat colours for players who see colours differently.
//
// Standard draws the threat colour at random, as Colour describes. The others draw it from a few
// fixed colours chosen for the common colour-vision deficiencies:
//   RedGreen    protanopia and deuteranopia (the red-green deficiencies, about one man in
//               twelve): the blues and oranges of Okabe and Ito's palette, its yellow, white
//               and a near-black;
//   BlueYellow  tritanopia: Okabe and Ito's vermilion, reddish purple and bluish green, a light
//               pink, white and a near-black.
// A palette colour reads against a wall when the two are at least 3:1 apart in WCAG contrast
// both as anyone sees them and as each deficiency of the palette sees them (Simulate): lightness
// alone tells threat from wall then, so colour is not needed. Every level's wall of both modes
// has at least one reading colour in each palette (the colour tests check the level file).
// Simulate follows Machado, Oliveira and Fernandes (2009) at full severity, in linear light.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

enum class Palette { Standard = 0, RedGreen = 1, BlueYellow = 2 };

enum class Deficiency { Protanopia, Deuteranopia, Tritanopia };

namespace palette {

// The fixed colours of a palette; empty for Standard.
const std::vector<glm::vec4>& Colours(Palette palette);
// The deficiencies a palette is made for; none for Standard.
std::vector<Deficiency> For(Palette palette);
// An sRGB colour as seen with the deficiency, in sRGB again; alpha kept.
glm::vec4 Simulate(Deficiency deficiency, const glm::vec4& colour);
// The lowest WCAG contrast of the two colours in ordinary vision and every vision of the palette.
float WorstContrast(Palette palette, const glm::vec4& a, const glm::vec4& b);
// The palette's colour for a run, given the standard draw: of the colours that read against the
// wall, the one at the standard draw's hue's place among them (so a palette takes exactly the
// random draws the standard colour takes, and a seeded run stays the same run); when none
// reads, the one with the widest worst contrast.
glm::vec4 Pick(Palette palette, const glm::vec4& standardDraw, const glm::vec4& wall);

}  // namespace palette
