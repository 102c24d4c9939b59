// Preferences: the player's settings, kept in the SettingsStore under keys of our own.
//
// Every key starts with "Pref." so that none is ever one of the game's progress keys, and an
// "erase all" of the store sets them back to their defaults with everything else. Load reads
// them all (absent keys give the defaults below); a stored value outside its range (a store
// edited by hand, a newer game's value) is set back to its default and the log says which key
// held what, so the game always starts in a working state. Save writes every value.
//
// Keys: a steering or pause key is stored as a code (KeyCode); 0 or absent is the default:
// the left arrow and A turn left, the right arrow and D turn right, P pauses. A bound key
// replaces the default pair. The game pad's d-pad and stick steer whatever the keys are.
// Escape (the way back) and F11 (fullscreen) are kept and cannot be bound.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/Palette.h"

namespace store {
class SettingsStore;
}

// The three actions a player binds, in the order the settings list them.
enum class BoundAction { Left = 0, Right = 1, Pause = 2 };
inline constexpr int kBoundActions = 3;

struct Preferences {
    static constexpr const char* kMusicVolume = "Pref.MusicVolume";
    static constexpr const char* kEffectsVolume = "Pref.EffectsVolume";
    static constexpr const char* kSteering = "Pref.Steering";
    static constexpr const char* kKeys[kBoundActions] = {"Pref.Key.Left", "Pref.Key.Right",
                                                         "Pref.Key.Pause"};
    static constexpr const char* kFullscreen = "Pref.Fullscreen";
    static constexpr const char* kReduceMotion = "Pref.ReduceMotion";
    static constexpr const char* kFlashSafety = "Pref.FlashSafety";
    static constexpr const char* kThreatPattern = "Pref.ThreatPattern";
    static constexpr const char* kPalette = "Pref.Palette";
    static constexpr const char* kReminders = "Pref.Reminders";
    static constexpr const char* kHintSeen = "Pref.HintSeen";

    int musicVolume = 100;  // 0..100
    int effectsVolume = 100;
    bool freeSteering = false;
    // The bound key of each action; empty: the default.
    std::string keys[kBoundActions];
    bool fullscreen = false;
    bool reduceMotion = false;
    bool flashSafety = true;
    bool threatPattern = false;
    Palette palette = Palette::Standard;
    bool reminders = true;
    bool hintSeen = false;

    static Preferences Load(store::SettingsStore& store);
    void Save(store::SettingsStore& store) const;

    // The input names that hold an action: its bound key, or the default keys, and for the
    // steering actions the pad's too.
    std::vector<std::string> KeysOf(BoundAction action) const;
    // What the settings show for an action's keys: "← / A", "P", "Q".
    std::string KeysLabel(BoundAction action) const;

    // Why key cannot be bound to action now (empty: it can): kept for the way back or
    // fullscreen, the pad's, a key the game has no name for, or one another action holds.
    std::string Refusal(BoundAction action, std::string_view key) const;

    // Stable integer codes of the bindable keys: letters and digits by their character, the
    // space 32, return 13, the arrows 1001..1004. nullopt: not a bindable key.
    static std::optional<int> KeyCode(std::string_view key);
    static std::string KeyNamed(int code);  // empty for an unknown code
    // The player's word for a key: "A", "7", "Space", "Enter", "←".
    static std::string KeyLabel(std::string_view key);
    static const char* ActionLabel(BoundAction action);  // "Turn left", ...
    static const char* PaletteLabel(Palette palette);
};
