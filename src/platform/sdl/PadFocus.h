// PadFocus: which control the game pad's A button presses.
//
// The window host asks once per A press, in phase 1. The rule is kept simple so that a player
// never has to guess where an invisible focus went: among the buttons a press at their own centre
// would reach now (pressable, not covered, on the screen, drawn with some alpha), the screen drawn
// on top wins, a screen being a child of a canvas's object; of its buttons, the first in draw
// order is pressed, unless the event system's focus (a screen that moves a focus among its
// controls, like the settings) is one of them: then that one is. Returns null, leaving point as
// it was, when no button qualifies.
#pragma once

#include <glm/vec2.hpp>

namespace scene {
class Scene;
}
namespace ui {
class Button;
class EventSystem;
}  // namespace ui

namespace sdl {

ui::Button* PadFocus(scene::Scene& scene, const ui::EventSystem& events, glm::vec2& point);

}  // namespace sdl
