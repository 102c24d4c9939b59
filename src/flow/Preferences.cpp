// Preferences: reading, checking and writing the player's settings, and the key bindings' rules.
#include "flow/Preferences.h"

#include <algorithm>
#include <cctype>

#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

// Rows stand in BoundAction's order, so an action's integer value picks its row. No key may appear
// in two rows, or Load's clash loop would have no clash-free state to fall back to.
const char* const kDefaultKeys[kBoundActions][2] = {{"left", "a"}, {"right", "d"}, {"p", ""}};
const char* const kPadKeys[kBoundActions] = {"pad left", "pad right", ""};

// The stored value, or its default (logged) when it is outside lo..hi.
int64_t Checked(store::SettingsStore& store, const char* key, int64_t fallback, int64_t lo,
                int64_t hi) {
    // An absent key is the normal case for a new player and gives the default silently; only a
    // value that is present and out of range reaches the log.
    if (!store.HasKey(key)) return fallback;
    const int64_t v = store.GetInt(key, fallback);
    if (v >= lo && v <= hi) return v;
    // A volume of 130 is logged and read as 100. The stored value is not touched here; it stays
    // until something writes that key.
    logging::Warning(std::string("settings: ") + key + " holds " + std::to_string(v) +
                     ", outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                     "; using the default " + std::to_string(fallback));
    return fallback;
}

// Flags are stored as 0 or 1. Any other number, such as 2, counts as out of range and gives the
// default, not true.
bool Flag(store::SettingsStore& store, const char* key, bool fallback) {
    return Checked(store, key, fallback ? 1 : 0, 0, 1) != 0;
}

}  // namespace

std::optional<int> Preferences::KeyCode(std::string_view key) {
    // Only lower case matches: "a" gives 97 and "7" gives 55, while "A" has no code.
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9')))
        return static_cast<int>(key[0]);
    if (key == "space") return 32;
    if (key == "return") return 13;
    // The order fixes the stored codes (left 1001, right 1002, up 1003, down 1004), so it must
    // stay the same as in KeyNamed, or saved bindings would change key.
    const std::string_view arrows[] = {"left", "right", "up", "down"};
    for (int i = 0; i < 4; ++i)
        if (key == arrows[i]) return 1001 + i;
    return std::nullopt;
}

// The inverse of KeyCode: each code that function gives comes back as the same name.
std::string Preferences::KeyNamed(int code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
        return std::string(1, static_cast<char>(code));
    if (code == 32) return "space";
    if (code == 13) return "return";
    const char* arrows[] = {"left", "right", "up", "down"};
    if (code >= 1001 && code <= 1004) return arrows[code - 1001];
    // Load takes the empty name as the sign of an unknown code.
    return {};
}

std::string Preferences::KeyLabel(std::string_view key) {
    if (key == "left") return "\u2190";
    if (key == "right") return "\u2192";
    if (key == "up") return "\u2191";
    if (key == "down") return "\u2193";
    if (key == "space") return "Space";
    if (key == "return") return "Enter";
    if (key == "escape") return "Escape";
    if (key == "f11") return "F11";
    // Any other name only gets its first letter raised, so "a" reads "A" and a digit stays as it
    // is. Refusal also sends names here that cannot be bound.
    std::string label(key);
    if (!label.empty()) label[0] = static_cast<char>(std::toupper(label[0]));
    return label;
}

const char* Preferences::ActionLabel(BoundAction action) {
    switch (action) {
        case BoundAction::Left:
            return "Turn left";
        case BoundAction::Right:
            return "Turn right";
        case BoundAction::Pause:
            return "Pause";
    }
    return "";
}

const char* Preferences::PaletteLabel(Palette palette) {
    switch (palette) {
        case Palette::Standard:
            return "Standard";
        case Palette::RedGreen:
            return "Red-green safe";
        case Palette::BlueYellow:
            return "Blue-yellow safe";
    }
    return "";
}

Preferences Preferences::Load(store::SettingsStore& store) {
    // The member initialisers serve twice: as the starting values and as the fallbacks passed to
    // the checks below.
    Preferences p;
    p.musicVolume = static_cast<int>(Checked(store, kMusicVolume, p.musicVolume, 0, 100));
    p.effectsVolume = static_cast<int>(Checked(store, kEffectsVolume, p.effectsVolume, 0, 100));
    p.freeSteering = Flag(store, kSteering, p.freeSteering);
    for (int i = 0; i < kBoundActions; ++i) {
        // Read without Checked, because the valid codes form several separate ranges; KeyNamed
        // decides instead.
        const int64_t code = store.GetInt(kKeys[i], 0);
        if (code == 0) continue;
        // The range is tested before the cast to int, so a huge 64-bit value cannot wrap round to
        // a valid code. 97 gives "a"; 1500 passes the test but has no name, so it is warned about
        // and left empty.
        p.keys[i] = code > 0 && code < 2000 ? KeyNamed(static_cast<int>(code)) : std::string();
        if (p.keys[i].empty())
            logging::Warning(std::string("settings: ") + kKeys[i] + " holds " +
                             std::to_string(code) + ", no key of the game's; using the default");
    }
    // Two actions on one key (a store edited by hand): the later goes back to its default,
    // until none clash; all defaults never do.
    for (bool clash = true; clash;) {
        // Clearing one binding can create a new clash with the default it returns to, so the scan
        // restarts after each. With left and right on "q" and pause on "a", the first pass clears
        // left, which then holds "a" again; the second clears pause; the third finds nothing. Each
        // clash empties one binding, so the loop ends.
        clash = false;
        for (int i = 0; i < kBoundActions && !clash; ++i) {
            if (p.keys[i].empty()) continue;
            // The scan goes in action order and Refusal looks at all other actions, so the first
            // action in a clashing pair is the one cleared.
            if (const std::string why = p.Refusal(BoundAction(i), p.keys[i]); !why.empty()) {
                logging::Warning(std::string("settings: ") + kKeys[i] + " (" + why +
                                 "); using the default");
                p.keys[i].clear();
                clash = true;
            }
        }
    }
    p.fullscreen = Flag(store, kFullscreen, p.fullscreen);
    p.reduceMotion = Flag(store, kReduceMotion, p.reduceMotion);
    p.flashSafety = Flag(store, kFlashSafety, p.flashSafety);
    p.threatPattern = Flag(store, kThreatPattern, p.threatPattern);
    // The cast relies on the 0..2 check. A further palette needs this bound, PaletteLabel and the
    // modulo 3 steps in SettingsMenu changed together.
    p.palette = static_cast<Palette>(Checked(store, kPalette, 0, 0, 2));
    p.reminders = Flag(store, kReminders, p.reminders);
    p.hintSeen = Flag(store, kHintSeen, p.hintSeen);
    return p;
}

void Preferences::Save(store::SettingsStore& store) const {
    store.SetInt(kMusicVolume, musicVolume);
    store.SetInt(kEffectsVolume, effectsVolume);
    store.SetInt(kSteering, freeSteering ? 1 : 0);
    // An unbound action is written as 0, which Load skips, so it goes on following the defaults
    // table.
    for (int i = 0; i < kBoundActions; ++i)
        store.SetInt(kKeys[i], keys[i].empty() ? 0 : KeyCode(keys[i]).value_or(0));
    store.SetInt(kFullscreen, fullscreen ? 1 : 0);
    store.SetInt(kReduceMotion, reduceMotion ? 1 : 0);
    store.SetInt(kFlashSafety, flashSafety ? 1 : 0);
    store.SetInt(kThreatPattern, threatPattern ? 1 : 0);
    store.SetInt(kPalette, static_cast<int>(palette));
    store.SetInt(kReminders, reminders ? 1 : 0);
    store.SetInt(kHintSeen, hintSeen ? 1 : 0);
}

std::vector<std::string> Preferences::KeysOf(BoundAction action) const {
    const int i = static_cast<int>(action);
    std::vector<std::string> out;
    if (!keys[i].empty()) {
        out.push_back(keys[i]);
    } else {
        for (const char* k : kDefaultKeys[i])
            if (*k) out.emplace_back(k);
    }
    // The pad's name is added whether or not a key is bound: left gives "left", "a", "pad left" by
    // default, and "q", "pad left" once bound to "q".
    if (*kPadKeys[i]) out.emplace_back(kPadKeys[i]);
    return out;
}

std::string Preferences::KeysLabel(BoundAction action) const {
    const int i = static_cast<int>(action);
    if (!keys[i].empty()) return KeyLabel(keys[i]);
    std::string label;
    for (const char* k : kDefaultKeys[i]) {
        // Empty entries are skipped, so a row may hold fewer than two keys without leaving a stray
        // separator.
        if (!*k) continue;
        if (!label.empty()) label += " / ";
        label += KeyLabel(k);
    }
    return label;
}

std::string Preferences::Refusal(BoundAction action, std::string_view key) const {
    // KeyCode would turn down these first three kinds as well; testing them earlier gives the
    // player the exact reason.
    if (key == "escape") return "Escape is kept for going back";
    if (key == "f11") return "F11 is kept for fullscreen";
    if (key.starts_with("pad ")) return "the pad's buttons stay as they are";
    if (!KeyCode(key)) return KeyLabel(key) + " cannot be bound";
    for (int other = 0; other < kBoundActions; ++other) {
        // The action's own keys are not compared, so binding it again to the key it already has is
        // accepted.
        if (other == static_cast<int>(action)) continue;
        // KeysOf gives the keys in force, defaults included: "d" is refused for left while right
        // is unbound, and free once right is bound to another key.
        const std::vector<std::string> held = KeysOf(BoundAction(other));
        if (std::find(held.begin(), held.end(), key) != held.end())
            return KeyLabel(key) + " is already used for " + ActionLabel(BoundAction(other));
    }
    return {};
}
