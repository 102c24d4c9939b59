// Screens: what is on screen now: the screens drawn, the one on top, and the controls a press
// would reach.
//
// A screen is a child of a canvas's object ("Main Menu UI", "Game Over Menu", ...), or a whole
// canvas whose own object carries a UI group (a card an outside service puts over the game:
// "AdCard", "ReviewSheet"). A screen is visible while it is drawn with some alpha. Screens are
// read top first, down to the first that covers the whole screen with an opaque image (a flash,
// a menu's backdrop, a card): what lies under a cover is not seen and does not count.
// A control is a button on a visible screen that a player could press now: drawn with some
// alpha, its centre on the screen, and a press there reaches it (ui::EventSystem::ButtonAt:
// pressable, not covered by anything that takes the press).
// The fingerprint sums up what the visible screens show (which screens, their alphas, their
// texts, the alphas and fills of their images, which controls can be pressed): it changes with a
// fade, a countdown or a score, and stays put on a screen where nothing happens. Colours are left
// out: a cycling tint is not news.
// Read knows nothing of the game; the autopilot, the liveness guard, the stats line and the tests
// all read the UI through it. Read walks the UI once and reuses its storage, so a steady reader
// allocates nothing. What it returns points into the scene: valid until the next Read or the end
// of the frame, whichever comes first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {
class Engine;
}
namespace scene {
class SceneObject;
}
namespace ui {
class Button;
class Canvas;
}  // namespace ui

namespace autopilot {

struct Screen {
    const scene::SceneObject* object;
    float alpha;     // as drawn, every group above it included
    bool covers;     // an opaque image hides the whole screen under it
    uint64_t shown;  // what it shows, for the fingerprint
};

struct Control {
    ui::Button* button;
    const scene::SceneObject* object;
    const Screen* screen;  // the visible screen it is on
    glm::vec2 centre;      // pixels, origin bottom-left: where a press reaches it
};

class Screens {
  public:
    explicit Screens(const platform::Engine& engine) : engine_(engine) {}
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // Reads the UI as it is now.
    void Read();

    // The visible screens, top first; the last one may cover what lies beneath.
    const std::vector<Screen>& visible() const { return visible_; }
    // The screen drawn on top, or null when nothing is drawn.
    const Screen* top() const { return visible_.empty() ? nullptr : &visible_.front(); }
    // Its object's name, or "" when nothing is drawn.
    std::string_view topName() const;
    // The controls of the visible screens, those of the top screen first, each screen's in draw
    // order.
    const std::vector<Control>& controls() const { return controls_; }
    // The control on an object of that name, or null when none can be pressed now.
    const Control* ControlNamed(std::string_view name) const;
    uint64_t fingerprint() const { return fingerprint_; }

  private:
    const platform::Engine& engine_;
    std::vector<ui::Canvas*> allCanvases_;  // as of the scene's structure version_
    uint64_t version_ = 0;
    std::vector<ui::Canvas*> canvases_;  // drawn, bottom first
    std::vector<Screen> drawn_;          // every screen met, bottom first
    std::vector<Screen> visible_;
    std::vector<size_t> visibleAt_;  // where each visible screen is in drawn_
    struct Candidate {
        ui::Button* button;
        const scene::SceneObject* object;
        size_t screen;  // index into drawn_
        glm::vec2 centre;
    };
    std::vector<Candidate> candidates_;
    std::vector<Control> controls_;
    std::vector<glm::vec2> points_;     // the controls' centres, for the hit test
    std::vector<ui::Button*> reached_;  // what a press at each reaches
    uint64_t fingerprint_ = 0;
};

// The name of the screen drawn on top now, "" when nothing is drawn.
std::string ScreenOnTop(const platform::Engine& engine);

}  // namespace autopilot
