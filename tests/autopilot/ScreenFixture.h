// ScreenFixture: an engine with one canvas, and small screens, buttons and texts built on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace autopilot::test {

class ScreenFixture : public ::testing::Test {
  protected:
    // A full-screen screen under the canvas, with its group.
    ui::Group& MakeScreen(const std::string& name, float alpha = 1.0f) {
        auto& g = engine.scene.Create(name, &canvas).AddBehaviour<ui::Group>();
        g.alpha = alpha;
        return g;
    }
    // An element of size at centre (reference units, from the parent's bottom-left).
    scene::SceneObject& MakeBox(const std::string& name, scene::SceneObject& parent,
                                glm::vec2 centre, glm::vec2 size = {100, 100}) {
        scene::SceneObject& o = engine.scene.Create(name, &parent);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = glm::vec2(0.0f);
        r.anchoredPosition = centre;
        r.sizeDelta = size;
        return o;
    }
    ui::Button& MakeButton(const std::string& name, ui::Group& screen, glm::vec2 centre) {
        scene::SceneObject& o = MakeBox(name, screen.object(), centre);
        o.AddBehaviour<ui::Image>();
        return o.AddBehaviour<ui::Button>();
    }
    // A label over the whole screen that lets presses through, as labels do.
    ui::Text& MakeText(ui::Group& screen, const std::string& text) {
        auto& t = engine.scene.Create(screen.object().name + "Text", &screen.object())
                      .AddBehaviour<ui::Text>();
        t.text = text;
        t.raycastTarget = false;
        return t;
    }

    platform::Engine engine;
    scene::SceneObject& canvas = [this]() -> scene::SceneObject& {
        scene::SceneObject& o = engine.scene.Create("Canvas");
        o.AddBehaviour<ui::Canvas>();
        return o;
    }();
};

}  // namespace autopilot::test
