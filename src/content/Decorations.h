// Decorations: the world bend on the camera, the main-menu backdrop, the shapes around the tunnel
// and, on request, the free viewer camera.
//
// Call once while the scene is built, after the player ("Player" with its "Main Camera") and the
// main-menu character ("MainMenuCharacter") exist, that is, last. It adds:
//   - a BendScript on the camera that draws the picture ("Main Camera"; with freeCamera the
//     viewer camera), bent from the player's z on;
//   - "Main Menu Backdrop" under "MainMenuCharacter": a few slowly turning, wobbling shapes behind
//     the character, shown and hidden with it;
//   - "Surroundings": shapes outside the tunnel's walls that swing and spin, spread over the
//     stretch ahead of the player and carried forward past the far end once the player has
//     passed them, so there are always some ahead;
//   - with freeCamera, "Viewport Camera": a camera at the player camera's pose, steered by an
//     InGameViewportCamera; it becomes the main camera and the player's camera is switched off.
// A missing player, camera or character leaves out what needs it, with one error line each.
#pragma once

namespace platform {
class Engine;
}

namespace content {

void BuildDecorations(platform::Engine& engine, bool freeCamera);

}  // namespace content
