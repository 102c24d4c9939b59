// EventTranslator: SDL's keys, mouse, fingers and pads in Input's words.
#include "platform/sdl/EventTranslator.h"

#include <algorithm>

namespace sdl {

namespace {

// Input's name of a key, or empty for a key the game has no name for.
std::string KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_SPACE:
            return "space";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_F11:
            return "f11";
        default:
            break;
    }
    // SDL's key codes for letters and digits are their ASCII values, so the cast gives the name
    // directly, such as "a" or "7".
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return std::string(1, static_cast<char>(key));
    return {};
}

// Gives names such as "pad:3:stick". The colon after the number matters to PadRemoved: the prefix
// "pad:1:" does not match a holder of pad 12.
std::string PadHolder(SDL_JoystickID pad, const char* part) {
    return "pad:" + std::to_string(pad) + ":" + part;
}

}  // namespace

// Scales window units to drawable pixels and flips y to count from the bottom. With an 800x600
// window on 1600x1200 pixels, (100, 50) becomes (200, 1100). A window size of zero falls back to a
// scale of 1 instead of dividing by it.
glm::vec2 EventTranslator::ToPixels(float x, float y) const {
    const float sx = viewport.windowWidth > 0
                         ? static_cast<float>(viewport.pixelWidth) / viewport.windowWidth
                         : 1.0f;
    const float sy = viewport.windowHeight > 0
                         ? static_cast<float>(viewport.pixelHeight) / viewport.windowHeight
                         : 1.0f;
    return {x * sx, (static_cast<float>(viewport.windowHeight) - y) * sy};
}

// True means the event type belongs here, even when the helper then ignores that event, as with a
// key repeat.
bool EventTranslator::Translate(const SDL_Event& event, input::Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key, input);
            return true;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            Mouse(event, input);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(event.tfinger, input);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(event.cbutton, input);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            PadStick(event.caxis, input);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(event.cdevice.which, input);
            return true;
        default:
            return false;
    }
}

// Several sources can hold one name, so each is kept in a set and Input hears only the first press
// and the last release. With the d-pad and the stick both on "pad left", letting go of one keeps
// it pressed.
void EventTranslator::Hold(input::Input& input, const std::string& name, const std::string& holder,
                           bool down) {
    std::set<std::string>& held = holders_[name];
    if (down) {
        if (held.empty()) input.PressKey(name);
        held.insert(holder);
        return;
    }
    // erase returns 0 for a holder that was not down, so a stray release never reaches Input.
    if (held.erase(holder) && held.empty()) input.ReleaseKey(name);
}

void EventTranslator::Key(const SDL_KeyboardEvent& key, input::Input& input) {
    // A held key sends repeated downs; only the first is a press.
    if (key.repeat) return;
    const std::string name = KeyName(key.keysym.sym);
    if (name.empty()) return;
    const bool down = key.type == SDL_KEYDOWN;
    const std::string holder = "key:" + name;
    Hold(input, name, holder, down);
}

void EventTranslator::Mouse(const SDL_Event& event, input::Input& input) {
    if (event.type == SDL_MOUSEWHEEL) {
        // SDL can also report touches as mouse events under this id. Finger handles the touches
        // themselves, so taking these too would count them twice.
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
        const float amount = static_cast<float>(event.wheel.y);
        // A flipped wheel reports the opposite sign; negating it gives one direction for both
        // settings.
        input.Scroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -amount : amount);
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        const glm::vec2 at =
            ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        // On mobile the mouse plays a finger, which has a position only while it is down, so
        // movement without the button is dropped.
        if (!mobile)
            input.MoveMouse(at);
        else if (mouseTouching_)
            input.TouchEvent(mouseFingerId, at, input::TouchPhase::Moved);
        return;
    }
    const SDL_MouseButtonEvent& button = event.button;
    if (button.which == SDL_TOUCH_MOUSEID) return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    const glm::vec2 at = ToPixels(static_cast<float>(button.x), static_cast<float>(button.y));
    if (mobile) {
        // Only the left button acts as the finger. A second down, or an up with no down before it,
        // matches the current state and is dropped, so Began and Ended stay paired.
        if (button.button != SDL_BUTTON_LEFT || down == mouseTouching_) return;
        mouseTouching_ = down;
        input.TouchEvent(mouseFingerId, at,
                         down ? input::TouchPhase::Began : input::TouchPhase::Ended);
        return;
    }
    int index = -1;
    if (button.button == SDL_BUTTON_LEFT) index = 0;
    if (button.button == SDL_BUTTON_RIGHT) index = 1;
    if (button.button == SDL_BUTTON_MIDDLE) index = 2;
    if (index < 0) return;
    // Moves first so that the press or release happens at the event's own position, not at the
    // last motion's.
    input.MoveMouse(at);
    down ? input.PressMouse(index) : input.ReleaseMouse(index);
}

void EventTranslator::Finger(const SDL_TouchFingerEvent& finger, input::Input& input) {
    // Finger ids are told apart per touch device, so the pair is the key.
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const auto& entry) { return entry.first == key; });
    // SDL gives finger positions as fractions of the window from the top left, so ToPixels does
    // not apply. With a pixelHeight of 1000, y = 0.25 becomes 750.
    const glm::vec2 at{finger.x * static_cast<float>(viewport.pixelWidth),
                       (1.0f - finger.y) * static_cast<float>(viewport.pixelHeight)};
    if (finger.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) fingers_.erase(it);  // a down we never saw go up
        // Takes the smallest id not in use: with 0 and 2 down, the next finger gets 1. Ids stay
        // small and are used again once a finger lifts.
        int id = 0;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [id](const auto& entry) { return entry.second == id; }))
            ++id;
        fingers_.emplace_back(key, id);
        input.TouchEvent(id, at, input::TouchPhase::Began);
        return;
    }
    if (it == fingers_.end()) return;  // went down before we looked
    if (finger.type == SDL_FINGERMOTION) {
        input.TouchEvent(it->second, at, input::TouchPhase::Moved);
        return;
    }
    // Translate passes three finger types here, so what is left is the up. The entry goes only
    // after the call, which still reads its id.
    input.TouchEvent(it->second, at, input::TouchPhase::Ended);
    fingers_.erase(it);
}

void EventTranslator::PadButton(const SDL_ControllerButtonEvent& button, input::Input& input) {
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            Hold(input, "pad left", PadHolder(button.which, "dpad-left"), down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            Hold(input, "pad right", PadHolder(button.which, "dpad-right"), down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            Hold(input, "pad up", PadHolder(button.which, "dpad-up"), down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            Hold(input, "pad down", PadHolder(button.which, "dpad-down"), down);
            break;
        case SDL_CONTROLLER_BUTTON_B:
            // Shares its name with the keyboard's Escape, so Hold keeps "escape" pressed until
            // both are up.
            Hold(input, "escape", PadHolder(button.which, "b"), down);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            // Confirm bypasses Hold: presses and releases are queued in the order they arrive.
            confirms_.push_back(down);
            break;
        default:
            break;
    }
}

// Turns the stick into a left or right key with some slack. With stickPress at 16000 and
// stickDeadZone at 8000, a value of 12000 keeps the current side, so a stick trembling near one
// limit does not press and release over and over.
void EventTranslator::PadStick(const SDL_ControllerAxisEvent& axis, input::Input& input) {
    if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
    // A pad not seen before starts at 0, the centre. The reference lets the last line store the
    // new side.
    int& side = stick_[axis.which];
    int now = side;
    if (axis.value <= -stickPress) now = -1;
    if (axis.value >= stickPress) now = 1;
    if (axis.value > -stickDeadZone && axis.value < stickDeadZone) now = 0;
    if (now == side) return;
    const std::string holder = PadHolder(axis.which, "stick");
    // Releases the old side before pressing the new one, since a fast flick can go from left to
    // right in one event with no centre between.
    if (side != 0) Hold(input, side < 0 ? "pad left" : "pad right", holder, false);
    if (now != 0) Hold(input, now < 0 ? "pad left" : "pad right", holder, true);
    side = now;
}

void EventTranslator::PadRemoved(SDL_JoystickID pad, input::Input& input) {
    const std::string prefix = "pad:" + std::to_string(pad) + ":";
    for (auto& [name, held] : holders_) {
        // Hold erases from the very set being walked, so this pad's holders are copied out first.
        // The name is already in holders_, so Hold adds no entry during the outer loop.
        std::vector<std::string> mine;
        for (const std::string& holder : held)
            if (holder.starts_with(prefix)) mine.push_back(holder);
        for (const std::string& holder : mine)
            Hold(input, name, holder, false);
    }
    // Forgets the side too, or a pad with the same id would start with a direction that is no
    // longer held.
    stick_.erase(pad);
}

void EventTranslator::ReleaseAll(input::Input& input) {
    for (auto& [name, held] : holders_)
        if (!held.empty()) {
            // With the set emptied, a key-up arriving later finds no holder and is not reported a
            // second time.
            held.clear();
            input.ReleaseKey(name);
        }
    stick_.clear();
    // Mouse buttons are not kept in holders_, so Input is asked which are down. On mobile the
    // mouse is a touch and is cancelled below.
    if (!mobile)
        for (int b = 0; b < 3; ++b)
            if (input.GetMouseButton(b)) input.ReleaseMouse(b);
    if (mouseTouching_) {
        mouseTouching_ = false;
        for (const input::Touch& t : input.touches())
            if (t.fingerId == mouseFingerId) {
                // Cancelled at the touch's last known position, as there is no event to take one
                // from. The break leaves the list straight after the call, so it is not walked
                // further if TouchEvent changes it.
                input.TouchEvent(mouseFingerId, t.position, input::TouchPhase::Cancelled);
                break;
            }
    }
    for (const auto& [key, id] : fingers_)
        for (const input::Touch& t : input.touches())
            if (t.fingerId == id) {
                input.TouchEvent(id, t.position, input::TouchPhase::Cancelled);
                break;
            }
    // Later motion or up events of these fingers find no entry and are dropped by Finger until a
    // new down.
    fingers_.clear();
}

}  // namespace sdl
