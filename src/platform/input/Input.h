// Input: the state of keys, pointer, touches and axes for the current frame.
//
// Who calls what, and when:
// - The engine's Frame() calls BeginFrame() first in phase 1 (the "down" and "up" edges of the last
//   frame are cleared, stationary touches are kept, ended/cancelled touches are dropped, axes
//   are reset), then the frame's Source pumps events into the Press/Release/Touch/... feeders.
// - Behaviours read the getters during the rest of the frame.
// Keys are named in lower case: "left", "right", "up", "down", "space", "escape", "return",
// "a".."z", "0".."9", "f11". Mouse buttons are 0 (primary), 1 (secondary), 2 (middle).
// Axes: "Mouse X" and "Mouse Y" are the pointer's motion this frame, a tenth of a unit per pixel
// (mouseAxisScale), so a setting "per unit of mouse motion" reads as the usual mouse axes mean
// it; "Mouse ScrollWheel" is the wheel's motion this frame.
// A key pressed and released within one frame is down and up in that frame, and not held.
//
// Actions are what the game asks for by its own words ("left", "right", "pause"): BindAction
// lists the keys that hold one, and it is held while any of them is, so two of its keys held
// together give one down and one up. An action nobody bound is the key of the same name.
// Binding again (a player's new key) takes effect at once: the action is held if a key of the
// new list is held, with no down or up edge from the change itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // pixels, origin bottom-left, y up
    glm::vec2 deltaPosition{0.0f};  // since last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // --- read by the game -------------------------------------------------------------------
    bool GetKey(std::string_view key) const;      // held
    bool GetKeyDown(std::string_view key) const;  // went down this frame
    bool GetKeyUp(std::string_view key) const;    // went up this frame
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    glm::vec2 mousePosition() const { return mousePosition_; }  // pixels, bottom-left origin
    float GetAxis(std::string_view axis) const;
    // The keys that went down this frame, in the order they did.
    const std::vector<std::string>& keysDown() const { return keysDown_; }

    bool GetAction(std::string_view action) const;
    bool GetActionDown(std::string_view action) const;
    bool GetActionUp(std::string_view action) const;
    void BindAction(const std::string& action, std::vector<std::string> keys);
    // The keys bound to action, in the order given; empty when it is not bound.
    const std::vector<std::string>& BoundKeys(std::string_view action) const;
    // Counts the BindAction calls, so that what shows the keys knows when to look again.
    uint64_t bindings() const { return bindings_; }
    static constexpr float mouseAxisScale = 0.1f;  // "Mouse X"/"Mouse Y" units per pixel

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(index); }
    const std::vector<Touch>& touches() const { return touches_; }

    bool isMobilePlatform = false;  // set by the host (--mobile): touches steer
    int screenWidth = 540;          // pixels, set by the host
    int screenHeight = 960;

    // --- fed by the frame's source ------------------------------------------------------------
    // When set, every event fed below is also handed over as one line of text ("key+ left",
    // "key- left", "mouse+ 0", "mouse- 0", "move X Y", "scroll A", "touch ID X Y began|moved|
    // stationary|ended|cancelled"); Apply feeds such a line back. Numbers keep every bit, so a
    // replay of the lines is the same input.
    std::function<void(const std::string& line)> record;
    // Feeds one recorded line; false (and nothing fed) when it is not one.
    bool Apply(std::string_view line);

    void BeginFrame();
    void PressKey(std::string_view key);
    void ReleaseKey(std::string_view key);
    void PressMouse(int button);
    void ReleaseMouse(int button);
    void MoveMouse(glm::vec2 position);  // absolute; the motion goes to "Mouse X"/"Mouse Y"
    void Scroll(float amount);
    // began: a new finger; moved: a finger moves to position; ended/cancelled: it leaves at the
    // end of this frame. A finger that does nothing in a frame is reported stationary.
    void TouchEvent(int fingerId, glm::vec2 position, TouchPhase phase);

  private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Action {
        std::vector<std::string> keys;
        std::vector<std::string> holders;  // the bound keys held now
        KeyState state;
    };
    const KeyState* ActionState(std::string_view action) const;
    std::unordered_map<std::string, KeyState> keys_;
    std::unordered_map<std::string, Action> actions_;
    std::vector<std::string> keysDown_;
    uint64_t bindings_ = 0;
    KeyState mouse_[3];
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    float scroll_ = 0.0f;
    std::vector<Touch> touches_;
};

// Something that feeds input once a frame: a script, SDL's events, a replay.
class Source {
  public:
    virtual ~Source() = default;
    // Called in phase 1, after BeginFrame, with the unscaled time since start.
    virtual void Pump(Input& input, double unscaledTime) = 0;
};

}  // namespace input
