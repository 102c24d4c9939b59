// Colour: gives the material the threats share a new random colour at every run start, one that
// reads against the walls of the level being played.
//
// The flow controller calls GenerateColour when a run starts. A colour is drawn in HSV, hue
// first, then saturation 0.54..0.56, then value 0.7..0.72, so it is always medium-bright, never
// grey or dark. It reads against a wall when the two are at least minContrast apart in WCAG 2.1
// contrast (relative luminance, as for the parts of a picture a player must make out) and their
// hues at least minHueDistance degrees apart (so no yellow-green on yellow-green however the
// luminances fall). A draw that does not read is drawn again, from the engine's random source,
// up to maxDraws draws in all; if none reads, the best of them is kept (the one whose shorter
// margin, contrast or hue, is the widest). The wall is the current level's template in the
// material of the mode being played (its crazy wall in crazy mode).
// Every frame step after the first run start, a change of that wall (a level-up, a switch of
// mode) is checked: a colour that no longer reads is drawn again against the new wall; one that
// reads is kept. Every renderer holding sharedThreatMaterial changes at once; others do not.
// With another palette than the standard one (the settings; effects/Palette.h) the colour is
// that palette's pick for the draw above, which reads when its worst contrast is 3:1;
// SetPalette re-picks at once from the last draw, without drawing again.
#pragma once

#include <glm/vec4.hpp>

#include "effects/Palette.h"
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

namespace clocks {
class Random;
}

class Colour : public scene::Behaviour {
  public:
    static constexpr int maxDraws = 64;
    static constexpr float minContrast = 3.0f;
    // A sixth of the hue circle: the step from one named hue to the next (red to yellow).
    static constexpr float minHueDistance = 60.0f;

    render::MaterialRef sharedThreatMaterial;  // set by the scene

    void GenerateColour();
    void SetPalette(Palette palette);
    Palette palette() const { return palette_; }
    const glm::vec4& newColour() const { return newColour_; }

    void Update() override;

    // Standard HSV to RGB, all in 0..1; alpha 1.
    static glm::vec4 FromHsv(float h, float s, float v);
    // WCAG 2.1 relative luminance of an sRGB colour (alpha ignored), 0..1.
    static float RelativeLuminance(const glm::vec4& c);
    // WCAG 2.1 contrast ratio, 1..21, the same either way round.
    static float ContrastRatio(const glm::vec4& a, const glm::vec4& b);
    // Degrees between the HSV hues, 0..180. A grey (saturation below 0.1) has no hue to clash
    // with: against one it is 180.
    static float HueDistance(const glm::vec4& a, const glm::vec4& b);
    // The HSV hue in degrees, 0..360 (0 for a grey).
    static float Hue(const glm::vec4& c);
    static bool Reads(const glm::vec4& threat, const glm::vec4& wall);
    // One draw of the threat colour: hue, saturation, value, from the ranges above.
    static glm::vec4 RandomColour(clocks::Random& random);
    // The run-start draw against that wall, with its bounded redraws (see above).
    static glm::vec4 Draw(clocks::Random& random, const glm::vec4& wall);
    // The current level's wall colour in the mode being played; false before a tunnel is built.
    static bool CurrentWall(glm::vec4& wall);

  private:
    void Apply();
    // The run's colour: the standard draw against wall, through the palette.
    void DrawAgainst(const glm::vec4& wall);
    bool ReadsNow(const glm::vec4& wall) const;

    glm::vec4 newColour_{1.0f};
    glm::vec4 checkedWall_{-1.0f};  // the wall newColour_ was last made to read against
    bool generated_ = false;
    Palette palette_ = Palette::Standard;
    glm::vec4 standardDraw_{1.0f};  // what the palette picks from
};
