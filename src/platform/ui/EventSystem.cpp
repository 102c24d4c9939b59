// EventSystem: hit testing over the drawn canvases, and the press/release pairing per pointer.
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace ui {

namespace {

bool IsRaycastTarget(const scene::SceneObject& o) {
    for (const Graphic* g : o.GetBehaviours<Graphic>())
        if (g->enabled() && g->raycastTarget) return true;
    for (const Button* b : o.GetBehaviours<Button>())
        if (b->enabled()) return true;
    return false;
}

Button* EnabledButtonOn(const scene::SceneObject& o) {
    for (Button* b : o.GetBehaviours<Button>())
        if (b->enabled()) return b;
    return nullptr;
}

}  // namespace

void EventSystem::SetFocus(const Button* button) {
    focus_ = button ? button->serial() : 0;
}

Button* EventSystem::ButtonAt(glm::vec2 point, const scene::Scene& scene) const {
    return ButtonAt(point, Canvas::ScreenSize(scene), scene);
}

Button* EventSystem::ButtonAt(glm::vec2 point, glm::vec2 screen, const scene::Scene& scene) const {
    // Walk in draw order and keep the last hit: that is the one drawn on top.
    scene::SceneObject* top = nullptr;
    const Canvas* topCanvas = nullptr;
    for (const Canvas* canvas : Canvas::InDrawOrder(scene)) {
        canvas->Walk(screen, [&](const Canvas::Element& e) {
            if (e.blocksRaycasts && e.screen.Contains(point) && IsRaycastTarget(e.object)) {
                top = &e.object;
                topCanvas = canvas;
            }
        });
    }
    if (!top) return nullptr;
    for (scene::SceneObject* o = top; o; o = o->parent()) {
        if (Button* b = EnabledButtonOn(*o)) return b->IsPressable() ? b : nullptr;
        if (o == &topCanvas->object()) break;
    }
    return nullptr;
}

bool EventSystem::ScreenCenterOf(const scene::SceneObject& object, scene::Scene& scene,
                                 glm::vec2& out) const {
    if (!object.activeInHierarchy() || object.destroyRequested()) return false;
    const Canvas* canvas = Canvas::Of(object);
    if (!canvas || !canvas->drawn()) return false;
    const glm::vec2 screen = Canvas::ScreenSize(scene);
    const glm::vec2 c = canvas->ScreenRect(object, screen).center();
    if (!Box{glm::vec2(0.0f), screen}.Contains(c)) return false;
    out = c;
    return true;
}

EventSystem::Pressed EventSystem::Press(glm::vec2 point, glm::vec2 screen,
                                        scene::Scene& scene) const {
    const Button* b = ButtonAt(point, screen, scene);
    return b ? b->serial() : 0;
}

void EventSystem::Release(Pressed pressed, glm::vec2 point, glm::vec2 screen,
                          scene::Scene& scene) const {
    if (pressed == 0) return;
    Button* b = ButtonAt(point, screen, scene);
    if (!b || b->serial() != pressed) return;
    if (clickGate && !clickGate(*b, point)) return;
    b->Click();
}

void EventSystem::Dispatch(input::Input& input, scene::Scene& scene) {
    const glm::vec2 screen(static_cast<float>(input.screenWidth),
                           static_cast<float>(input.screenHeight));

    // The mouse. Held with both edges: it went up, then down again, within the frame.
    const glm::vec2 mouse = input.mousePosition();
    const bool down = input.GetMouseButtonDown(0), up = input.GetMouseButtonUp(0);
    if (down && up && input.GetMouseButton(0)) {
        const Pressed before = std::exchange(mouse_, 0);
        Release(before, mouse, screen, scene);
        mouse_ = Press(mouse, screen, scene);
    } else {
        if (down) mouse_ = Press(mouse, screen, scene);
        if (up) Release(std::exchange(mouse_, 0), mouse, screen, scene);
    }

    // Touches. A snapshot: listeners run in between and must not disturb the loop.
    const std::vector<input::Touch> touches = input.touches();
    std::erase_if(touches_, [&](const std::pair<int, Pressed>& p) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const input::Touch& t) { return t.fingerId == p.first; });
    });
    for (const input::Touch& t : touches) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const auto& p) { return p.first == t.fingerId; });
        switch (t.phase) {
            case input::TouchPhase::Began: {
                const Pressed p = Press(t.position, screen, scene);
                if (it != touches_.end())
                    it->second = p;
                else
                    touches_.emplace_back(t.fingerId, p);
                break;
            }
            case input::TouchPhase::Ended: {
                Pressed p = 0;
                if (it != touches_.end()) {
                    p = it->second;
                    touches_.erase(it);
                } else {
                    p = Press(t.position, screen, scene);  // began and ended within the frame
                }
                Release(p, t.position, screen, scene);
                break;
            }
            case input::TouchPhase::Cancelled:
                if (it != touches_.end()) touches_.erase(it);
                break;
            case input::TouchPhase::Moved:
            case input::TouchPhase::Stationary:
                // Down before we were watching: its release must not pass for a tap.
                if (it == touches_.end()) touches_.emplace_back(t.fingerId, Pressed{0});
                break;
        }
    }
}

}  // namespace ui
