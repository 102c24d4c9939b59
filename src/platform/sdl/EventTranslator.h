// EventTranslator: turns SDL's input events into input::Input's keys, pointer, touches and pad.
//
// The window host calls Translate for each input event of a frame, in the order SDL delivered
// them, from inside the frame's input source (phase 1, after Input::BeginFrame). It calls no SDL
// function and keeps no global state, so synthetic events test it completely.
// - Keys: the arrows, space, escape, return (and keypad enter), a..z, 0..9 and F11 under
//   Input's names; auto-repeat is ignored. Each key holds its own name only: which keys steer
//   is the game's choice (Input's actions), so a player may bind any of them. A name is pressed
//   when its first holder goes down and released when its last holder goes up.
// - Mouse: positions are scaled from window points to drawable pixels and flipped to the
//   bottom-left origin; buttons left/right/middle are 0/1/2. Mouse events SDL made up from a
//   touch are dropped (the touch itself arrives as a finger). With mobile set, the left button
//   and the motion while it is held are a touch with finger id mouseFingerId instead.
// - Fingers: SDL's normalised positions become pixels of the drawable, bottom-left origin; each
//   finger gets the smallest id not used by another finger that is down.
// - Game pads: d-pad left/right and the left stick's x hold "pad left"/"pad right" (names of
//   their own, so the keys a player binds never change what the pad does), the d-pad's up and
//   down "pad up"/"pad down", and B holds "escape", the way back. The stick presses past
//   stickPress and lets go inside stickDeadZone, so a stick resting near the edge does not
//   chatter. The A button is not a key: it comes out of TakeConfirms, for the host to press the
//   focused control with. A pad that is removed lets go of everything it held.
// ReleaseAll lets go of everything held (the window lost the focus: the ups may never come).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/Input.h"

namespace sdl {

// The window's size in points (what SDL's mouse coordinates count) and its drawable's in pixels
// (what input::Input and the renderer count); they differ on high-DPI screens.
struct Viewport {
    int windowWidth = 540;
    int windowHeight = 960;
    int pixelWidth = 540;
    int pixelHeight = 960;
};

class EventTranslator {
  public:
    static constexpr int stickDeadZone = 8000;  // of 32767
    static constexpr int stickPress = 16000;
    static constexpr int mouseFingerId = 1000;  // above any id a real finger gets

    bool mobile = false;
    Viewport viewport;

    // Feeds input with what event means. False when the event is not an input event (window,
    // quit, device hot-plug other than a removal...), which is left to the host.
    bool Translate(const SDL_Event& event, input::Input& input);

    // Lets go of every key, button, finger and pad direction held.
    void ReleaseAll(input::Input& input);

    // The pad's A button since the last call: true for a press, false for a release, in order.
    std::vector<bool> TakeConfirms() { return std::exchange(confirms_, {}); }

    // The pointer position in Input's pixels for window point (x, y).
    glm::vec2 ToPixels(float x, float y) const;

  private:
    void Hold(input::Input& input, const std::string& name, const std::string& holder, bool down);
    void Key(const SDL_KeyboardEvent& key, input::Input& input);
    void Mouse(const SDL_Event& event, input::Input& input);
    void Finger(const SDL_TouchFingerEvent& finger, input::Input& input);
    void PadButton(const SDL_ControllerButtonEvent& button, input::Input& input);
    void PadStick(const SDL_ControllerAxisEvent& axis, input::Input& input);
    void PadRemoved(SDL_JoystickID pad, input::Input& input);

    // Who holds each name down: "key:<name>", "pad:<id>:dpad" or "pad:<id>:stick".
    std::map<std::string, std::set<std::string>> holders_;
    bool mouseTouching_ = false;
    // SDL's (touch device, finger) -> our finger id, for the fingers that are down.
    std::vector<std::pair<std::pair<SDL_TouchID, SDL_FingerID>, int>> fingers_;
    std::map<SDL_JoystickID, int> stick_;  // -1 left, 0 centre, 1 right
    std::vector<bool> confirms_;
};

}  // namespace sdl
