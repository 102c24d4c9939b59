// EventSystem: turns pointer presses and releases into button clicks.
//
// The engine owns one and calls Dispatch once a frame in phase 1, right after the frame's input
// source has pumped its events. Pointers are the primary mouse button and each touch, each on its
// own: a press (mouse button down, a touch began) goes to what lies topmost under the pointer; a
// click is delivered when that pointer is released (mouse button up, the touch ended) over the
// same button, which must still be pressable then. A cancelled touch clicks nothing. Presses are
// handled before releases, except when the mouse button was released and pressed again within
// the frame. A touch that began and ended within one frame is a press and a release at its last
// position.
//
// What a press reaches: walking the drawn canvases from the top (see Canvas.h), the first
// element whose groups all block input and that is a raycast target (an enabled Graphic with
// raycastTarget, or an enabled Button) and holds the point stops the pointer. The press goes to
// the nearest enabled Button at or above that element in its canvas when the button is
// pressable (Button::IsPressable); otherwise it goes nowhere: a group that blocks input but is
// not interactable swallows presses, and a group that does not block lets them through.
//
// Listeners run inside Dispatch and may change the UI freely: each pointer is resolved afresh
// from the scene as it is then, and a pressed button is remembered by its serial, never by a
// pointer, so destroying it between press and release is safe.
//
// The game may put a gate in front of every click (clickGate): it is asked, with the button and
// the point of the release, just before the click would be delivered, and a click it refuses
// goes nowhere. Without one, every click goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace input {
class Input;
}
namespace scene {
class Scene;
class SceneObject;
}  // namespace scene

namespace ui {

class Button;
class Canvas;

class EventSystem {
  public:
    void Dispatch(input::Input& input, scene::Scene& scene);

    std::function<bool(const Button& button, glm::vec2 point)> clickGate;

    // The control the keyboard and the pad are on, for a screen that moves a focus among its
    // controls (the pad's A presses it while a press could reach it); null: none. Kept by
    // serial, so a destroyed control is simply never found again.
    void SetFocus(const Button* button);
    uint64_t focus() const { return focus_; }

    // The button a press at screenPoint (pixels, origin bottom-left) would reach now, or null.
    // The screen size is the one Canvas::ScreenSize reports for scene.
    Button* ButtonAt(glm::vec2 screenPoint, const scene::Scene& scene) const;
    Button* ButtonAt(glm::vec2 screenPoint, glm::vec2 screenPixels,
                     const scene::Scene& scene) const;
    // The same over canvases the caller already has in draw order (Canvas::InDrawOrder), for
    // many points in a row. None of these allocates once the engine has run a while.
    Button* ButtonAt(glm::vec2 screenPoint, glm::vec2 screenPixels,
                     const std::vector<Canvas*>& drawOrder) const;
    // The same for many points at once, in one walk: out[i] is what a press at points[i] reaches.
    void ButtonsAt(std::span<const glm::vec2> screenPoints, glm::vec2 screenPixels,
                   const std::vector<Canvas*>& drawOrder, std::span<Button*> out) const;

    // The centre of object's screen rectangle, for scripted clicks (press and release there).
    // False, leaving out as it was, when the object is not active in the hierarchy, belongs to
    // no drawn canvas, or its centre lies off the screen.
    bool ScreenCenterOf(const scene::SceneObject& object, scene::Scene& scene,
                        glm::vec2& out) const;

  private:
    // The serial of the button a pointer went down on; 0: it went down on nothing.
    using Pressed = uint64_t;

    Pressed Press(glm::vec2 point, glm::vec2 screen, scene::Scene& scene) const;
    void Release(Pressed pressed, glm::vec2 point, glm::vec2 screen, scene::Scene& scene) const;

    uint64_t focus_ = 0;
    // Scratch for the hit test (its draw order, the element hit per point), kept so that a test
    // allocates nothing.
    struct Hit {
        scene::SceneObject* object = nullptr;
        const Canvas* canvas = nullptr;
    };
    mutable std::vector<Canvas*> drawOrder_;
    mutable std::vector<Hit> hits_;
    Pressed mouse_ = 0;
    std::vector<std::pair<int, Pressed>> touches_;  // finger id, what it went down on
};

}  // namespace ui
