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

// Whether a button is interactable plays no part here: an enabled button that can't be pressed
// still stops the pointer, and ButtonsAt then reports null for it.
bool IsRaycastTarget(const scene::SceneObject& o) {
    bool target = false;
    o.ForEachBehaviour<Graphic>([&target](const Graphic& g) {
        if (g.enabled() && g.raycastTarget) target = true;
    });
    o.ForEachBehaviour<Button>([&target](const Button& b) {
        if (b.enabled()) target = true;
    });
    return target;
}

Button* EnabledButtonOn(const scene::SceneObject& o) {
    Button* first = nullptr;
    o.ForEachBehaviour<Button>([&first](Button& b) {
        if (!first && b.enabled()) first = &b;
    });
    return first;
}

}  // namespace

void EventSystem::SetFocus(const Button* button) {
    // Serials start at 1, so 0 matches no button.
    focus_ = button ? button->serial() : 0;
}

Button* EventSystem::ButtonAt(glm::vec2 point, const scene::Scene& scene) const {
    return ButtonAt(point, Canvas::ScreenSize(scene), scene);
}

Button* EventSystem::ButtonAt(glm::vec2 point, glm::vec2 screen, const scene::Scene& scene) const {
    Canvas::InDrawOrder(scene, drawOrder_);
    return ButtonAt(point, screen, drawOrder_);
}

Button* EventSystem::ButtonAt(glm::vec2 point, glm::vec2 screen,
                              const std::vector<Canvas*>& drawOrder) const {
    Button* b = nullptr;
    ButtonsAt(std::span<const glm::vec2>(&point, 1), screen, drawOrder, std::span<Button*>(&b, 1));
    return b;
}

void EventSystem::ButtonsAt(std::span<const glm::vec2> points, glm::vec2 screen,
                            const std::vector<Canvas*>& drawOrder, std::span<Button*> out) const {
    // Per point, the element drawn on top that stops it. Canvases from the top down: within a
    // canvas the last hit of its walk is the one on top; once a canvas stopped a point, nothing
    // under it can.
    hits_.assign(points.size(), Hit{});
    // Counts the points not yet stopped, so the lower canvases aren't walked once it reaches 0.
    // With two points and one stopped by the top canvas, it drops to 1 and the next canvas is
    // walked for the other.
    size_t open = points.size();
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend() && open > 0; ++it) {
        const Canvas* canvas = *it;
        canvas->Walk(
            screen,
            [&](const Canvas::Element& e) {
                // The walk skips what lies under a non-blocking element but still visits the
                // element itself, so it has to be turned away here.
                if (!e.blocksRaycasts) return;
                bool target = false, asked = false;
                for (size_t i = 0; i < points.size(); ++i) {
                    Hit& h = hits_[i];
                    // A hit from a higher canvas is final, while one from this canvas gives way to
                    // later elements, which are drawn over it.
                    if ((h.object && h.canvas != canvas) || !e.screen.Contains(points[i])) continue;
                    // The behaviours are looked through at most once per element, and only when an
                    // open point lies inside it.
                    if (!asked) {
                        target = IsRaycastTarget(e.object);
                        asked = true;
                    }
                    if (target) h = Hit{&e.object, canvas};
                }
            },
            Canvas::Skip::UnderNotBlocking);
        // A hit carries this canvas only if this walk made it, so each point is subtracted once.
        for (const Hit& h : hits_)
            if (h.canvas == canvas) --open;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        out[i] = nullptr;
        const Hit& h = hits_[i];
        // Climbs from the element hit to the canvas's own object, so an icon or label inside a
        // button leads to that button. The nearest enabled button ends the climb even when it
        // isn't pressable: the press is lost, not passed to a button further up.
        for (scene::SceneObject* o = h.object; o; o = o->parent()) {
            if (Button* b = EnabledButtonOn(*o)) {
                out[i] = b->IsPressable() ? b : nullptr;
                break;
            }
            if (o == &h.canvas->object()) break;
        }
    }
}

bool EventSystem::ScreenCenterOf(const scene::SceneObject& object, scene::Scene& scene,
                                 glm::vec2& out) const {
    if (!object.activeInHierarchy() || object.destroyRequested()) return false;
    const Canvas* canvas = Canvas::Of(object);
    if (!canvas || !canvas->drawn()) return false;
    const glm::vec2 screen = Canvas::ScreenSize(scene);
    const glm::vec2 c = canvas->ScreenRect(object, screen).center();
    // Contains is half-open, so on a screen 540 wide a centre at x = 540 counts as off the screen.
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
    // The hit test runs again at the release point. If the pressed button was destroyed, hidden or
    // covered, or the pointer slid off it, the serials differ or nothing is found, and there is no
    // click.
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
    // With both edges set, the button's present state tells their order. Held means the release
    // came first and belongs to the earlier press; not held means a whole click within the frame,
    // so the press must be taken before the release.
    if (down && up && input.GetMouseButton(0)) {
        // mouse_ is cleared before the listeners run, and the new press is resolved afterwards
        // against whatever scene they leave behind.
        const Pressed before = std::exchange(mouse_, 0);
        Release(before, mouse, screen, scene);
        mouse_ = Press(mouse, screen, scene);
    } else {
        if (down) mouse_ = Press(mouse, screen, scene);
        if (up) Release(std::exchange(mouse_, 0), mouse, screen, scene);
    }

    // Touches. A snapshot: listeners run in between and must not disturb the loop.
    const std::vector<input::Touch> touches = input.touches();
    // Forgets fingers no longer reported, so an id used again later doesn't inherit an old press.
    std::erase_if(touches_, [&](const std::pair<int, Pressed>& p) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const input::Touch& t) { return t.fingerId == p.first; });
    });
    for (const input::Touch& t : touches) {
        // Looked up afresh for each touch, since adding or erasing entries in an earlier pass
        // invalidates iterators.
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
                    // The serial is copied out and the entry erased before Release, which may run
                    // listeners.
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
            // A finger first seen in these phases gets an entry holding 0. When it ends, that
            // entry is found and Release returns at once; without it, the Ended case would make up
            // a press at the last position and click.
            case input::TouchPhase::Moved:
            case input::TouchPhase::Stationary:
                // Down before we were watching: its release must not pass for a tap.
                if (it == touches_.end()) touches_.emplace_back(t.fingerId, Pressed{0});
                break;
        }
    }
}

}  // namespace ui
