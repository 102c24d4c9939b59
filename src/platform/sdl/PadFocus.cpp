// PadFocus: the first reachable button of the topmost screen.
#include "platform/sdl/PadFocus.h"

#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace sdl {

ui::Button* PadFocus(scene::Scene& scene, const ui::EventSystem& events, glm::vec2& point) {
    struct Candidate {
        ui::Button* button;
        const scene::SceneObject* screen;
        glm::vec2 centre;
    };
    std::vector<Candidate> candidates;
    const glm::vec2 pixels = ui::Canvas::ScreenSize(scene);
    for (const ui::Canvas* canvas : ui::Canvas::InDrawOrder(scene)) {
        const scene::SceneObject* root = &canvas->object();
        canvas->Walk(pixels, [&](const ui::Canvas::Element& e) {
            if (e.alpha <= 0.0f) return;
            ui::Button* button = e.object.GetBehaviour<ui::Button>();
            if (!button || !button->enabled() || !button->IsPressable()) return;
            const scene::SceneObject* screen = &e.object;
            while (screen->parent() && screen->parent() != root)
                screen = screen->parent();
            candidates.push_back({button, screen, e.screen.center()});
        });
    }
    // Walk forbids touching the scene, and ButtonAt walks it again: test reachability after.
    std::erase_if(candidates, [&](const Candidate& c) {
        return !ui::Box{glm::vec2(0.0f), pixels}.Contains(c.centre) ||
               events.ButtonAt(c.centre, pixels, scene) != c.button;
    });
    if (candidates.empty()) return nullptr;
    // A screen that moves a focus of its own says which control A presses.
    for (const Candidate& c : candidates)
        if (events.focus() != 0 && c.button->serial() == events.focus()) {
            point = c.centre;
            return c.button;
        }
    const scene::SceneObject* top = candidates.back().screen;
    for (const Candidate& c : candidates)
        if (c.screen == top) {
            point = c.centre;
            return c.button;
        }
    return nullptr;
}

}  // namespace sdl
