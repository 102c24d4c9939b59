// SettingsMenu: the settings screen, and the player's preferences applied to the game.
//
// Start reads the preferences (Preferences::Load) and applies every one: the music and effects
// volumes to the mixer's channels, the steering style to the player controller, the keys to the
// input's actions "left", "right" and "pause", reduce motion to MotionComfort, flash safety to
// the flash limiter, the threat aid to the threats' materials (their pattern) and to the threat
// colour (its palette). The steering the command line gave for this launch (or a replay's) wins
// over the stored one until the player changes it here. Fullscreen and the
// reminders are read where they act: the window host follows "Pref.Fullscreen" and the
// reminder service asks for "Pref.Reminders" whenever it would show one.
//
// The screen opens from the main menu's gear (Open(false): the main-menu character steps
// aside, as for the level menu) or from the pause screen (Open(true): the run stays paused
// under it, and closing comes back to the pause screen, from which the same run resumes). It
// shows at once, over whatever opened it, and its back control (Escape, the pad's B) closes it.
// Every change through it is applied at once and kept in the store: a slider's value while it
// is dragged (the store is written when the drag ends), a toggle or a choice when clicked.
//
// Layout: two pages of rows, side by side when the canvas is at least wideWidth reference units
// wide (landscape), one at a time under two tabs otherwise (portrait).
// Keys and pad: up and down (the pad's d-pad) move the focus among the rows that are shown, left
// and right change the focused slider, choice or toggle, Enter presses it, and the pad's A
// presses it through the event system's focus.
// Rebinding: pressing a key row waits for the next key. A key another action holds, or one that
// is kept (Escape, F11, the pad's), is refused with a message and the binding stays; Escape or a
// press anywhere cancels. While it waits no control of the screen takes a press.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/Preferences.h"
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"
#include "player/PlayerController.h"

namespace ui {
class Button;
class Group;
class Rect;
class Slider;
class Text;
class Toggle;
}  // namespace ui
class Colour;
class EventManager;
class FlashLimiter;

class SettingsMenu : public scene::Behaviour {
  public:
    // One row the focus moves over: its control, the frame shown while it has the focus, and
    // the page it is on (-1: the tabs, -2: always shown).
    struct Row {
        ui::Button* button = nullptr;
        scene::SceneObject* highlight = nullptr;
        int page = -2;
    };

    // The screen (set by the scene).
    ui::Group* screen = nullptr;
    ui::Slider* musicVolume = nullptr;
    ui::Slider* effectsVolume = nullptr;
    ui::Button* steering = nullptr;
    ui::Text* steeringLabel = nullptr;
    std::array<ui::Button*, kBoundActions> keys{};
    std::array<ui::Text*, kBoundActions> keyLabels{};
    ui::Button* resetKeys = nullptr;
    ui::Text* message = nullptr;
    ui::Toggle* fullscreen = nullptr;
    ui::Toggle* reduceMotion = nullptr;
    ui::Toggle* flashSafety = nullptr;
    ui::Toggle* threatPattern = nullptr;
    ui::Button* palette = nullptr;
    ui::Text* paletteLabel = nullptr;
    ui::Toggle* reminders = nullptr;
    ui::Button* back = nullptr;
    std::array<ui::Button*, 2> tabs{};
    std::array<ui::Rect*, 2> pages{};
    scene::SceneObject* tabBar = nullptr;
    std::vector<Row> rows;
    float wideWidth = 1100.0f;    // reference units
    float pageOffset = 280.0f;    // each page's distance from the centre when side by side
    float pageTop = -200.0f;      // the pages' tops under the tabs, from the screen's top
    float widePageTop = -140.0f;  // and side by side, where there are no tabs

    // What the preferences act on (set by the scene; each may be null).
    EventManager* eventManager = nullptr;
    PlayerController* player = nullptr;
    Colour* colour = nullptr;
    FlashLimiter* flashLimiter = nullptr;
    std::vector<render::MaterialRef> threatMaterials;

    // This launch's command line, over the stored steering until the player changes it.
    std::optional<RotationType> steeringOverride;

    void Open(bool fromPause);
    void Close();
    bool isOpen() const { return open_; }
    bool capturing() const { return capture_ >= 0; }
    int page() const { return page_; }
    void ShowPage(int page);
    const Preferences& preferences() const { return prefs_; }
    // The row with the focus, or null when the screen is closed.
    const Row* focused() const;

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    void Wire();
    void Refresh();
    void ApplyAll();
    void ApplyVolumes();
    void ApplyKeys();
    void ApplyThreatAid();
    // Writes the value unless the store already gives it (fallback: what an absent key means).
    void Keep(const char* key, int64_t value, int64_t fallback = 0);
    void Say(const std::string& text);
    void StartCapture(BoundAction action);
    void TakeCapturedKey();
    void Layout();
    bool Shown(const Row& row) const;
    void MoveFocus(int step);
    void Adjust(int direction);
    void SetFocus(int index);

    Preferences prefs_;
    bool open_ = false;
    bool fromPause_ = false;
    int page_ = 0;
    int focus_ = 0;
    int capture_ = -1;              // the action waiting for its key, or -1
    int64_t captureFrame_ = -1;     // the frame it started in (its own press is not the key)
    bool unlockNextFrame_ = false;  // a capture just ended: the controls take presses again
    bool wired_ = false;
};
