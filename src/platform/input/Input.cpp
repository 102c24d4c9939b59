// Input: per-frame edges for keys and buttons, touch phases and the pointer axes.
#include "platform/input/Input.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace input {

namespace {
// Guards each index into mouse_, which has three entries; Apply passes on whatever integer a line
// holds, so -1 or 7 must be refused here.
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
}  // namespace

// Clears what belongs to one frame and leaves held states, holders and mousePosition_ alone. It
// must run before the frame's events are fed, or it would wipe their edges and motion.
void Input::BeginFrame() {
    for (auto& [name, k] : keys_)
        k.down = k.up = false;
    for (auto& [name, a] : actions_)
        a.state.down = a.state.up = false;
    keysDown_.clear();
    for (auto& m : mouse_)
        m.down = m.up = false;
    mouseDelta_ = glm::vec2(0.0f);
    scroll_ = 0.0f;
    // Ended and cancelled touches go here, not in TouchEvent, so that the rest of their last frame
    // can still see them. The erase has to come before the loop below, which would turn their
    // phase into Stationary and keep them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

bool Input::GetKey(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second.held;
}

bool Input::GetKeyDown(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second.down;
}

bool Input::GetKeyUp(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second.up;
}

// A binding wins over a key of the same name, even when its key list is empty: such an action is
// never held. Null means neither exists, and the three getters read that as false.
const Input::KeyState* Input::ActionState(std::string_view action) const {
    auto bound = actions_.find(std::string(action));
    if (bound != actions_.end()) return &bound->second.state;
    auto key = keys_.find(std::string(action));
    return key != keys_.end() ? &key->second : nullptr;
}

bool Input::GetAction(std::string_view action) const {
    const KeyState* s = ActionState(action);
    return s && s->held;
}

bool Input::GetActionDown(std::string_view action) const {
    const KeyState* s = ActionState(action);
    return s && s->down;
}

bool Input::GetActionUp(std::string_view action) const {
    const KeyState* s = ActionState(action);
    return s && s->up;
}

void Input::BindAction(const std::string& action, std::vector<std::string> keys) {
    // Counts every call, also one that binds the same keys again.
    ++bindings_;
    Action& a = actions_[action];
    a.keys = std::move(keys);
    // Holders are rebuilt from the keys held now, since those of the old list may no longer be
    // bound. Only held is written: an edge already raised this frame stays.
    a.holders.clear();
    for (const std::string& k : a.keys)
        if (GetKey(k)) a.holders.push_back(k);
    a.state.held = !a.holders.empty();
}

const std::vector<std::string>& Input::BoundKeys(std::string_view action) const {
    // Static, so the reference returned for an unbound action stays valid after the call.
    static const std::vector<std::string> none;
    auto it = actions_.find(std::string(action));
    return it != actions_.end() ? it->second.keys : none;
}

bool Input::GetMouseButton(int b) const {
    return ValidButton(b) && mouse_[b].held;
}
bool Input::GetMouseButtonDown(int b) const {
    return ValidButton(b) && mouse_[b].down;
}
bool Input::GetMouseButtonUp(int b) const {
    return ValidButton(b) && mouse_[b].up;
}

// With mouseAxisScale 0.1, a motion of 30 pixels to the right reads as 3.0 on "Mouse X". The wheel
// is not scaled, and an unknown axis reads 0.
float Input::GetAxis(std::string_view axis) const {
    if (axis == "Mouse X") return mouseDelta_.x * mouseAxisScale;
    if (axis == "Mouse Y") return mouseDelta_.y * mouseAxisScale;
    if (axis == "Mouse ScrollWheel") return scroll_;
    return 0.0f;
}

namespace {
const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}
std::string Number(float v) {
    char buf[32];
    // Nine significant digits are enough to tell any two finite floats apart, so the text reads
    // back as the same value.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

// Operands are all parsed before a feeder is called, so a line that lacks one changes nothing. The
// feeders are the ordinary ones: with record set, an applied line is recorded again.
bool Input::Apply(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::string verb;
    in >> verb;
    if (verb == "key+" || verb == "key-") {
        std::string key;
        if (!(in >> key)) return false;
        verb == "key+" ? PressKey(key) : ReleaseKey(key);
        return true;
    }
    if (verb == "mouse+" || verb == "mouse-") {
        int b = -1;
        if (!(in >> b)) return false;
        verb == "mouse+" ? PressMouse(b) : ReleaseMouse(b);
        return true;
    }
    if (verb == "move") {
        float x, y;
        if (!(in >> x >> y)) return false;
        MoveMouse({x, y});
        return true;
    }
    if (verb == "scroll") {
        float a;
        if (!(in >> a)) return false;
        Scroll(a);
        return true;
    }
    if (verb == "touch") {
        int id;
        float x, y;
        std::string phase;
        if (!(in >> id >> x >> y >> phase)) return false;
        // Matching against PhaseName keeps reading and recording on the same spellings; an unknown
        // phase falls through to the final false.
        for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                             TouchPhase::Ended, TouchPhase::Cancelled})
            if (phase == PhaseName(p)) {
                TouchEvent(id, {x, y}, p);
                return true;
            }
    }
    return false;
}

void Input::PressKey(std::string_view key) {
    if (record) record("key+ " + std::string(key));
    KeyState& k = keys_[std::string(key)];
    // A repeated press of a held key gives no second edge and no second entry in keysDown_.
    if (!k.held) {
        k.down = true;
        keysDown_.emplace_back(key);
    }
    k.held = true;
    // With an action bound to "left" and "a", pressing "left" raises down and pressing "a" only
    // adds a holder. Releasing "left" then leaves "a" holding, and releasing "a" raises up.
    for (auto& [name, a] : actions_) {
        if (std::find(a.keys.begin(), a.keys.end(), key) == a.keys.end()) continue;
        // A key repeat must not enter the holders twice, because ReleaseKey erases one entry per
        // release.
        if (std::find(a.holders.begin(), a.holders.end(), key) != a.holders.end()) continue;
        if (a.holders.empty()) a.state.down = true;
        a.state.held = true;
        a.holders.emplace_back(key);
    }
}

void Input::ReleaseKey(std::string_view key) {
    if (record) record("key- " + std::string(key));
    KeyState& k = keys_[std::string(key)];
    if (k.held) k.up = true;
    k.held = false;
    for (auto& [name, a] : actions_) {
        auto held = std::find(a.holders.begin(), a.holders.end(), key);
        // A key that a rebind dropped from the list is no holder any more, so letting it go raises
        // no up for this action.
        if (held == a.holders.end()) continue;
        a.holders.erase(held);
        if (!a.holders.empty()) continue;
        a.state.held = false;
        a.state.up = true;
    }
}

void Input::PressMouse(int b) {
    if (record) record("mouse+ " + std::to_string(b));
    if (!ValidButton(b)) return;
    if (!mouse_[b].held) mouse_[b].down = true;
    mouse_[b].held = true;
}

void Input::ReleaseMouse(int b) {
    if (record) record("mouse- " + std::to_string(b));
    if (!ValidButton(b)) return;
    if (mouse_[b].held) mouse_[b].up = true;
    mouse_[b].held = false;
}

void Input::MoveMouse(glm::vec2 position) {
    if (record) record("move " + Number(position.x) + " " + Number(position.y));
    // Summed, as several moves may arrive in a frame: from x 10 to 14 and then 20 gives 10.
    mouseDelta_ += position - mousePosition_;
    mousePosition_ = position;
}

void Input::Scroll(float amount) {
    if (record) record("scroll " + Number(amount));
    scroll_ += amount;
}

void Input::TouchEvent(int fingerId, glm::vec2 position, TouchPhase phase) {
    if (record)
        record("touch " + std::to_string(fingerId) + " " + Number(position.x) + " " +
               Number(position.y) + " " + PhaseName(phase));
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    // A move for an unknown finger starts a touch as Began, so a missed beginning does not lose
    // it; a stationary, ended or cancelled report for one is ignored.
    if (phase == TouchPhase::Began || it == touches_.end()) {
        if (it != touches_.end()) touches_.erase(it);  // a finger id reused: a new touch
        if (phase != TouchPhase::Began && phase != TouchPhase::Moved) return;
        touches_.push_back(Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
        return;
    }
    // An ended or cancelled touch leaves at the end of this frame whatever else is reported for
    // it; late motion must not keep it down for ever.
    if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled) return;
    // Measured from the stored position, so it must precede the next line. Moves from x 100 to 110
    // and then 125 add up to 25.
    it->deltaPosition += position - it->position;
    it->position = position;
    // An ending replaces Began or Moved at once, so a touch that begins and ends within one frame
    // is seen only as ended.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        it->phase = phase;
        return;
    }
    // A touch that began this frame stays "began" even if it also moved, and one that moved
    // stays "moved" even if it is later reported still.
    if (it->phase == TouchPhase::Began) return;
    if (phase == TouchPhase::Stationary && it->phase == TouchPhase::Moved) return;
    it->phase = phase;
}

}  // namespace input
