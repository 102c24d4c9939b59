// Card: a full-screen UI card that outside services put over the game (an advert, a rating sheet).
//
// Create builds, on a root object of its own: a ui::Canvas drawn over everything else (sortOrder),
// a blocking ui::Group so that nothing under the card can be pressed, a full-screen image
// backdrop and a title text. Providers add texts and buttons, each on an object of the given name,
// placed in reference units from an anchor of the screen (its centre unless told otherwise). The
// canvas keeps its whole 540 x 960 reference rectangle on the screen at every size and shape, so
// whatever sits within 270 x 480 of the centre, or inside a corner, is visible and pressable in
// any window. Buttons are reached by the UI's normal pointer dispatch (ui::EventSystem), so a
// scripted click works like a player's.
// Close destroys the card's object (deferred to the end of the frame, like every destroy);
// onGone runs once when the card leaves the scene, however it goes (Close, a destroy by someone
// else, the scene's teardown), so whoever holds the card can forget it.
// Main thread only. A card is never copied by Instantiate.
#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/scene/Behaviour.h"

namespace scene {
class Scene;
}
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace outside {

class Card : public scene::Behaviour {
  public:
    static constexpr int sortOrder = 30000;

    Card() = default;
    Card(const Card&) = delete;

    static Card& Create(scene::Scene& scene, const std::string& name, const std::string& title);

    // anchor: the point of the screen position counts from, as fractions of its sides.
    ui::Text& AddText(const std::string& name, const std::string& text, glm::vec2 position,
                      float fontSize, glm::vec2 anchor = {0.5f, 0.5f});
    // A button with an image and a label; onClick runs on every click the button accepts.
    ui::Button& AddButton(const std::string& name, const std::string& label, glm::vec2 position,
                          glm::vec2 size, std::function<void()> onClick,
                          glm::vec2 anchor = {0.5f, 0.5f});

    void Close();
    bool closing() const { return closing_; }

    std::function<void()> onGone;

    void OnDestroy() override;

  private:
    bool closing_ = false;
};

}  // namespace outside
