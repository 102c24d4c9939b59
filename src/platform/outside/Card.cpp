// Card: builds the full-screen card and tells its holder when it goes.
#include "platform/outside/Card.h"

#include <utility>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace outside {

namespace {

scene::SceneObject& Place(scene::SceneObject& parent, const std::string& name, glm::vec2 anchor,
                          glm::vec2 position, glm::vec2 size) {
    scene::SceneObject& o = parent.scene().Create(name, &parent);
    auto& rect = o.AddBehaviour<ui::Rect>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

}  // namespace

Card& Card::Create(scene::Scene& scene, const std::string& name, const std::string& title) {
    scene::SceneObject& root = scene.Create(name);
    auto& canvas = root.AddBehaviour<ui::Canvas>();
    canvas.sortOrder = sortOrder;
    // The whole reference rectangle on the screen, whatever its shape: a card laid out for a
    // portrait phone keeps its controls in a landscape or a small window too.
    canvas.expand = true;
    root.AddBehaviour<ui::Group>();  // interactable and blocking: the game beneath is out of reach
    // Without a Rect the backdrop fills the canvas, the whole screen.
    auto& backdrop = scene.Create(name + "Backdrop", &root).AddBehaviour<ui::Image>();
    backdrop.color = {0.05f, 0.05f, 0.08f, 0.95f};
    Card& card = root.AddBehaviour<Card>();
    card.AddText(name + "Title", title, {0.0f, 120.0f}, 48.0f);
    return card;
}

ui::Text& Card::AddText(const std::string& name, const std::string& text, glm::vec2 position,
                        float fontSize, glm::vec2 anchor) {
    scene::SceneObject& o = Place(object(), name, anchor, position, {480.0f, fontSize * 1.5f});
    auto& t = o.AddBehaviour<ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.raycastTarget = false;
    return t;
}

ui::Button& Card::AddButton(const std::string& name, const std::string& label, glm::vec2 position,
                            glm::vec2 size, std::function<void()> onClick, glm::vec2 anchor) {
    scene::SceneObject& o = Place(object(), name, anchor, position, size);
    auto& image = o.AddBehaviour<ui::Image>();
    image.color = {0.3f, 0.3f, 0.35f, 1.0f};
    auto& button = o.AddBehaviour<ui::Button>();
    button.targetGraphic = &image;
    button.AddListener(std::move(onClick));
    // The label fills the button and lets presses reach it.
    auto& text = o.scene().Create(name + "Label", &o).AddBehaviour<ui::Text>();
    text.text = label;
    text.raycastTarget = false;
    return button;
}

void Card::Close() {
    if (closing_) return;
    closing_ = true;
    object().scene().Destroy(object());
}

void Card::OnDestroy() {
    // Moved out first: the holder may drop the last reference to whatever the callback holds.
    auto gone = std::move(onGone);
    onGone = nullptr;
    if (gone) gone();
}

}  // namespace outside
