// UiKit: the pieces the scene's screens are built from, in reference units of the canvas.
//
// Each makes named objects under parent with a Rect anchored at one point (anchor, a fraction of
// the parent's rectangle), the element's centre at position from it, of the given size.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace scene {
class Scene;
class SceneObject;
}  // namespace scene
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace content {

scene::SceneObject& UiObject(scene::Scene& scene, const std::string& name,
                             scene::SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                             glm::vec2 size);
// A label that takes no press, over the moving scene: a dark backing round its glyphs keeps it
// readable whatever passes behind it (a bright threat, a wall of its own colour).
ui::Text& UiText(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                 glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                 float fontSize);
// A screen: a UI group over the whole canvas, shown (and taking presses) when alpha > 0.
scene::SceneObject& UiGroup(scene::Scene& scene, const std::string& name,
                            scene::SceneObject& parent, float alpha);
// A screen's own background over whatever lies under it; it also keeps presses from reaching the
// screen beneath.
void Backdrop(scene::Scene& scene, scene::SceneObject& group, const glm::vec4& colour);
// A rounded panel with a centred label "<name>Label" and a button.
ui::Button& UiButton(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                     glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& label,
                     float fontSize);

}  // namespace content
