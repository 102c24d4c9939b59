// Pulse: the shapes that pulse to the music: a spectrum sampler and the deformers it drives.
//
// BuildPulsingShapes is called once while the scene is built, after the player and the
// main-menu character exist (it places shapes under them) and after the music players exist.
// It creates:
//   "Pulse Sampler"      a SimpleFFT reading `music` at first (none: the sampler warns once and
//                        the shapes only shimmer with the frame-time term), then whichever of
//                        "BGM", "BGMCrazyMode" and "BGMGame" is playing
//   "Menu Pulse"         a flat-shaded icosphere behind the main-menu character, deformed in
//                        solid mode (shown and hidden with that character; under the player when
//                        there is no "MainMenuCharacter")
//   "Menu Pulse Echo"    a smaller copy beside it, following "Menu Pulse" at full strength
//   "Tunnel Pulse"       a larger icosphere down the tunnel, travelling with the player, deformed
//                        both ways along its normals
//   "Tunnel Pulse Echo"  a copy in front of it following "Tunnel Pulse" at half strength
#pragma once

#include <string>

#include "platform/render/Mesh.h"

namespace platform {
class Engine;
}
namespace sound {
class SoundPlayer;
}

namespace content {

// A sphere of radius 0.5 from an icosahedron whose faces are split in four `subdivisions`
// times, flat-shaded: three own vertices per triangle (20 * 4^subdivisions triangles), so the
// copies of each corner are what a solid deformer groups.
render::MeshRef IcosphereMesh(const std::string& name, int subdivisions);

void BuildPulsingShapes(platform::Engine& engine, sound::SoundPlayer* music);

}  // namespace content
