// UiKit: objects with a Rect, labels, screens, backdrops and buttons.
#include "content/UiKit.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace content {

// Builds UI elements as scene objects under a given parent, attaching behaviours and filling in
// their fields. UiObject is the base for elements pinned to one point: UiText puts a label on it,
// and UiButton adds a panel image, a UiText child and a button. UiGroup and Backdrop set up their
// own Rect instead, stretched over the whole parent. Nothing is kept between calls, so the parent
// must exist first.
scene::SceneObject& UiObject(scene::Scene& scene, const std::string& name,
                             scene::SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                             glm::vec2 size) {
    scene::SceneObject& o = scene.Create(name, &parent);
    auto& r = o.AddBehaviour<ui::Rect>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

ui::Text& UiText(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                 glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                 float fontSize) {
    auto& t = UiObject(scene, name, parent, anchor, position, size).AddBehaviour<ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    // UiButton lays a label as large as the button over its panel; the label must not take the
    // press.
    t.raycastTarget = false;
    t.outlineColor = {0.02f, 0.02f, 0.06f, 0.85f};
    // Sizes up to 25 get the minimum of 1.5; a size of 50 gets 3.
    t.outlineWidth = std::max(1.5f, fontSize * 0.06f);
    return t;
}

scene::SceneObject& UiGroup(scene::Scene& scene, const std::string& name,
                            scene::SceneObject& parent, float alpha) {
    scene::SceneObject& o = scene.Create(name, &parent);
    auto& r = o.AddBehaviour<ui::Rect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};  // exactly the screen
    auto& g = o.AddBehaviour<ui::Group>();
    g.alpha = alpha;
    // Both flags are worked out once, from the starting alpha: at 0 the screen lets presses
    // through, at 0.01 it already takes them.
    g.interactable = g.blocksRaycasts = alpha > 0.0f;
    return o;
}

void Backdrop(scene::Scene& scene, scene::SceneObject& group, const glm::vec4& colour) {
    scene::SceneObject& o = scene.Create(group.name + " Backdrop", &group);
    auto& r = o.AddBehaviour<ui::Rect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    // Unlike UiText, this leaves raycastTarget alone, because the backdrop has to catch presses.
    o.AddBehaviour<ui::Image>().color = colour;
}

ui::Button& UiButton(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                     glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& label,
                     float fontSize) {
    scene::SceneObject& o = UiObject(scene, name, parent, anchor, position, size);
    auto& back = o.AddBehaviour<ui::Image>();
    back.sprite = "rounded-panel";
    back.color = {0.12f, 0.14f, 0.22f, 0.92f};
    // On its own panel: no backing needed.
    UiText(scene, name + "Label", o, {0.5f, 0.5f}, {0, 0}, size, label, fontSize).outlineWidth =
        0.0f;
    // Shares the object with the panel image, so the pressed area and the visible panel have one
    // Rect.
    return o.AddBehaviour<ui::Button>();
}

}  // namespace content
