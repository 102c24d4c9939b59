// SettingsMenu: the settings screen's controls, its focus and key capture, and applying them.
#include "flow/SettingsMenu.h"

#include <algorithm>

#include "effects/Colour.h"
#include "effects/FlashLimiter.h"
#include "effects/MotionComfort.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

// The input's action names in BoundAction's order; ApplyKeys indexes them by the action's value.
const char* const kActions[kBoundActions] = {"left", "right", "pause"};

const char* SteeringLabel(bool free) {
    return free ? "Free" : "45\u00b0 steps";
}

// Gives one answer for all the names, so a key and its pad twin pressed in the same frame move the
// focus once, not twice.
bool Pressed(const input::Input& in, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (in.GetKeyDown(k)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Applying

void SettingsMenu::Keep(const char* key, int64_t value, int64_t fallback) {
    store::SettingsStore& store = *engine().settings;
    // Update calls this every frame for the volumes, so an unchanged value must not cause a write.
    // The fallback has to equal the default Load uses: with a wrong one, a real change could look
    // like the value already stored and be skipped.
    if (store.GetInt(key, fallback) != value) store.SetInt(key, value);
}

void SettingsMenu::ApplyVolumes() {
    sound::Mixer& mixer = engine().sound;
    // Turns 0..100 into a factor of 0..1: 70 becomes 0.7.
    mixer.channelVolume[static_cast<int>(sound::Channel::Music)] =
        static_cast<float>(prefs_.musicVolume) / 100.0f;
    mixer.channelVolume[static_cast<int>(sound::Channel::Effects)] =
        static_cast<float>(prefs_.effectsVolume) / 100.0f;
}

void SettingsMenu::ApplyKeys() {
    for (int i = 0; i < kBoundActions; ++i)
        engine().input.BindAction(kActions[i], prefs_.KeysOf(BoundAction(i)));
}

void SettingsMenu::ApplyThreatAid() {
    for (const render::MaterialRef& m : threatMaterials)
        if (m) m->pattern = prefs_.threatPattern;
    if (colour) colour->SetPalette(prefs_.palette);
}

// Sets everything again from prefs_, whichever setting changed, so each step here must give the
// same result when repeated.
void SettingsMenu::ApplyAll() {
    ApplyVolumes();
    if (player)
        player->rotationType =
            prefs_.freeSteering ? RotationType::FreeRotate : RotationType::FixedAngle;
    ApplyKeys();
    MotionComfort::reduce = prefs_.reduceMotion;
    if (flashLimiter) flashLimiter->safe = prefs_.flashSafety;
    ApplyThreatAid();
}

void SettingsMenu::Start() {
    prefs_ = Preferences::Load(*engine().settings);
    // The command line's, for this launch only: nothing is written for it.
    if (steeringOverride) prefs_.freeSteering = *steeringOverride == RotationType::FreeRotate;
    // Load and the override come first, so the player gets this launch's steering at once. Wire
    // comes after them because its listeners change prefs_, which must already be filled.
    ApplyAll();
    Wire();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// The controls

void SettingsMenu::Wire() {
    // Listeners add up: wired twice, one click on steering would flip it and flip it back.
    if (wired_) return;
    wired_ = true;
    if (musicVolume)
        musicVolume->onValueChanged = [this](float v) {
            // The fraction is dropped, so 72.9 is kept as 72. Only the mixer follows at this
            // point; Update and Close do the writing.
            prefs_.musicVolume = static_cast<int>(v);
            ApplyVolumes();
        };
    if (effectsVolume)
        effectsVolume->onValueChanged = [this](float v) {
            prefs_.effectsVolume = static_cast<int>(v);
            ApplyVolumes();
        };
    if (steering)
        steering->AddListener([this] {
            // The click flips the setting and does not set a given value, which is why Adjust
            // clicks only when the state differs from the direction asked for.
            prefs_.freeSteering = !prefs_.freeSteering;
            Keep(Preferences::kSteering, prefs_.freeSteering ? 1 : 0);
            ApplyAll();
            Refresh();
        });
    for (int i = 0; i < kBoundActions; ++i)
        if (keys[i]) keys[i]->AddListener([this, i] { StartCapture(BoundAction(i)); });
    if (resetKeys)
        resetKeys->AddListener([this] {
            // All three bindings are cleared before ApplyKeys runs, so the input never gets a mix
            // of old and default keys.
            for (int i = 0; i < kBoundActions; ++i) {
                prefs_.keys[i].clear();
                Keep(Preferences::kKeys[i], 0);
            }
            ApplyKeys();
            Refresh();
            // Built after the clearing, so KeysLabel gives the default keys.
            Say("Keys back to " + prefs_.KeysLabel(BoundAction::Left) + ", " +
                prefs_.KeysLabel(BoundAction::Right) + " and " +
                prefs_.KeysLabel(BoundAction::Pause));
        });
    // Wires a toggle to any bool of Preferences through a member pointer. The inner lambda copies
    // the field and key, since these parameters are gone when the toggle calls it later.
    const auto flag = [this](ui::Toggle* toggle, bool Preferences::*field, const char* key) {
        if (!toggle) return;
        toggle->onValueChanged = [this, field, key](bool on) {
            // This is the setting's default, not its previous value, and serves as Keep's
            // fallback. Flash safety defaults to on: when it is switched off with no key stored,
            // Keep compares 0 with 1 and writes. With a fallback of 0 it would write nothing, and
            // the next launch would turn it on again.
            const bool before = Preferences{}.*field;
            prefs_.*field = on;
            Keep(key, on ? 1 : 0, before ? 1 : 0);
            ApplyAll();
        };
    };
    flag(fullscreen, &Preferences::fullscreen, Preferences::kFullscreen);
    flag(reduceMotion, &Preferences::reduceMotion, Preferences::kReduceMotion);
    flag(flashSafety, &Preferences::flashSafety, Preferences::kFlashSafety);
    flag(threatPattern, &Preferences::threatPattern, Preferences::kThreatPattern);
    flag(reminders, &Preferences::reminders, Preferences::kReminders);
    if (palette)
        palette->AddListener([this] {
            // Steps through the values 0, 1, 2 and back to 0.
            prefs_.palette = static_cast<Palette>((static_cast<int>(prefs_.palette) + 1) % 3);
            Keep(Preferences::kPalette, static_cast<int>(prefs_.palette));
            ApplyThreatAid();
            Refresh();
        });
    if (back) back->AddListener([this] { Close(); });
    // A control pressed by pointer takes the focus, so the keys go on from there.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].button) rows[i].button->AddListener([this, i] { SetFocus(i); });
    for (int i = 0; i < 2; ++i)
        if (tabs[i]) tabs[i]->AddListener([this, i] { ShowPage(i); });
}

void SettingsMenu::Refresh() {
    // The controls are set without notifying, so showing a value is not taken for a change by the
    // player and sent back through the listeners.
    if (musicVolume) musicVolume->SetValueWithoutNotify(static_cast<float>(prefs_.musicVolume));
    if (effectsVolume)
        effectsVolume->SetValueWithoutNotify(static_cast<float>(prefs_.effectsVolume));
    if (steeringLabel) steeringLabel->text = SteeringLabel(prefs_.freeSteering);
    // With no capture running capture_ is -1, which matches no index, so every row shows its keys.
    for (int i = 0; i < kBoundActions; ++i)
        if (keyLabels[i])
            keyLabels[i]->text = capture_ == i ? "press a key" : prefs_.KeysLabel(BoundAction(i));
    // Fullscreen can also change by F11 in the window: the store says what it is now.
    prefs_.fullscreen = engine().settings->GetInt(Preferences::kFullscreen, 0) == 1;
    if (fullscreen) fullscreen->SetIsOnWithoutNotify(prefs_.fullscreen);
    if (reduceMotion) reduceMotion->SetIsOnWithoutNotify(prefs_.reduceMotion);
    if (flashSafety) flashSafety->SetIsOnWithoutNotify(prefs_.flashSafety);
    if (threatPattern) threatPattern->SetIsOnWithoutNotify(prefs_.threatPattern);
    if (paletteLabel) paletteLabel->text = Preferences::PaletteLabel(prefs_.palette);
    if (reminders) reminders->SetIsOnWithoutNotify(prefs_.reminders);
}

void SettingsMenu::Say(const std::string& text) {
    if (message) message->text = text;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void SettingsMenu::Open(bool fromPause) {
    // A second Open must not get through: it would replace fromPause_, and Close would then treat
    // the main-menu character by the wrong origin.
    if (open_ || !screen) return;
    open_ = true;
    fromPause_ = fromPause;
    if (!fromPause && eventManager && eventManager->mainMenuCharacter)
        eventManager->mainMenuCharacter->SetActive(false);
    screen->alpha = 1.0f;
    screen->interactable = screen->blocksRaycasts = true;
    page_ = 0;
    Say("");
    Refresh();
    // Layout goes before the focus, because MoveFocus passes over rows whose page is not active.
    Layout();
    // From -1 a step of 1 lands on index 0, so the search starts at the first row.
    focus_ = -1;
    MoveFocus(1);
}

void SettingsMenu::Close() {
    // open_ is set only when screen exists, so past this test screen needs no null check.
    if (!open_) return;
    // A capture still waiting is dropped and its binding stays. The pending unlock goes too, as
    // the screen is switched off just below and Open switches it on again.
    if (capture_ >= 0) capture_ = -1;
    unlockNextFrame_ = false;
    open_ = false;
    screen->alpha = 0.0f;
    screen->interactable = screen->blocksRaycasts = false;
    if (!fromPause_ && eventManager && eventManager->mainMenuCharacter)
        eventManager->mainMenuCharacter->SetActive(true);
    for (const Row& r : rows)
        if (r.highlight) r.highlight->SetActive(false);
    // Without this the event system would keep a button of the hidden screen as its focus.
    engine().ui.SetFocus(nullptr);
    // A volume dragged to the last moment is kept too.
    Keep(Preferences::kMusicVolume, prefs_.musicVolume, 100);
    Keep(Preferences::kEffectsVolume, prefs_.effectsVolume, 100);
}

// ---------------------------------------------------------------------------------------------
// Layout and focus

void SettingsMenu::ShowPage(int page) {
    page_ = std::clamp(page, 0, 1);
    Layout();
    // The focus moves only if its row went away with the old page; a row that is still active,
    // such as a tab, keeps it.
    if (const Row* r = focused(); !r || !Shown(*r)) MoveFocus(1);
}

void SettingsMenu::Layout() {
    const ui::Canvas* canvas = screen ? ui::Canvas::Of(screen->object()) : nullptr;
    if (!canvas) return;
    // Measured anew on each call. Update calls this every frame while the screen is open, so a
    // resized or turned window changes the arrangement at once.
    const float width = canvas->ReferenceBox(ui::Canvas::ScreenSize(engine().scene)).size().x;
    const bool wide = width >= wideWidth;
    // The bar belongs on exactly when the layout is not wide, so activeSelf equal to wide means it
    // is in the wrong state. Switching only then avoids setting it again each frame.
    if (tabBar && tabBar->activeSelf() == wide) tabBar->SetActive(!wide);
    for (int i = 0; i < 2; ++i) {
        if (!pages[i]) continue;
        // page_ is kept while both pages show, so going back to a narrow canvas brings up the same
        // page.
        const bool shown = wide || i == page_;
        if (pages[i]->object().activeSelf() != shown) pages[i]->object().SetActive(shown);
        // By default the wide pages sit at -280 and 280 with their tops at -140; a single page is
        // centred with its top at -200, below the tabs.
        pages[i]->anchoredPosition = {wide ? (i == 0 ? -pageOffset : pageOffset) : 0.0f,
                                      wide ? widePageTop : pageTop};
    }
    for (int i = 0; i < 2; ++i)
        if (tabs[i])
            if (auto* label = tabs[i]->targetGraphic) label->color.w = i == page_ ? 1.0f : 0.45f;
}

// Layout hides a page by switching its object off, so asking whether the button is active in the
// hierarchy covers the page as well.
bool SettingsMenu::Shown(const Row& row) const {
    return row.button && row.button->object().activeInHierarchy();
}

// The result points into rows, so it must not be held across a change to that vector.
const SettingsMenu::Row* SettingsMenu::focused() const {
    if (!open_ || focus_ < 0 || focus_ >= static_cast<int>(rows.size())) return nullptr;
    return &rows[focus_];
}

void SettingsMenu::SetFocus(int index) {
    focus_ = index;
    // Every highlight is set, not just the old and new ones, so at most one row's frame stays lit,
    // and an index of -1 puts them all out.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].highlight) rows[i].highlight->SetActive(i == focus_);
    const Row* r = focused();
    engine().ui.SetFocus(r ? r->button : nullptr);
}

void SettingsMenu::MoveFocus(int step) {
    const int n = static_cast<int>(rows.size());
    if (n == 0) return;
    int at = focus_;
    for (int tries = 0; tries < n; ++tries) {
        // The added n keeps the index from going negative, since % keeps the sign in C++: with 5
        // rows, going up from 0 gives -1, then 4. The n tries also reach the starting row, so a
        // lone visible row keeps the focus.
        at = ((at + step) % n + n) % n;
        if (Shown(rows[at])) {
            SetFocus(at);
            return;
        }
    }
    // No row is visible, so both the highlight and the event system's focus are cleared.
    SetFocus(-1);
}

void SettingsMenu::Adjust(int direction) {
    const Row* r = focused();
    if (!r || !r->button) return;
    const ui::Button* b = r->button;
    if (musicVolume && b == musicVolume->button) return musicVolume->Step(direction);
    if (effectsVolume && b == effectsVolume->button) return effectsVolume->Step(direction);
    // Right means free and left means steps. The click, which flips, is sent only when that
    // differs from the present state, so pressing right twice does not switch back.
    if (b == steering && prefs_.freeSteering != (direction > 0)) return steering->Click();
    if (b == palette) {
        // Adding 3 keeps the sum from going negative: left from 0 gives (0 + 3 - 1) % 3 = 2.
        prefs_.palette =
            static_cast<Palette>((static_cast<int>(prefs_.palette) + 3 + direction) % 3);
        Keep(Preferences::kPalette, static_cast<int>(prefs_.palette));
        ApplyThreatAid();
        return Refresh();
    }
    // Right turns a toggle on and left turns it off, whatever its state, unlike Enter, which
    // clicks it.
    for (ui::Toggle* t : {fullscreen, reduceMotion, flashSafety, threatPattern, reminders})
        if (t && b == t->button) return t->SetIsOn(direction > 0);
    // On a tab's row left picks the first page and right the second, whichever of the two tabs has
    // the focus.
    for (int i = 0; i < 2; ++i)
        if (b == tabs[i]) return ShowPage(direction > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Rebinding

void SettingsMenu::StartCapture(BoundAction action) {
    capture_ = static_cast<int>(action);
    captureFrame_ = engine().clock.frameCount();
    // Nothing of the screen takes a press while a key is awaited (Escape's back control included).
    screen->interactable = false;
    Say(std::string("Press a key for ") + Preferences::ActionLabel(action) + " (Escape cancels)");
    // Runs after capture_ is set, so the row's label turns into the prompt.
    Refresh();
}

void SettingsMenu::TakeCapturedKey() {
    const input::Input& in = engine().input;
    // Without this test, a capture begun earlier in the same frame could take the press that
    // started it as its answer: a pointer press would cancel it, and Enter would be bound.
    if (engine().clock.frameCount() == captureFrame_) return;
    const BoundAction action = BoundAction(capture_);
    const std::string name = Preferences::ActionLabel(action);
    // A pointer or new touch is looked at before the keys, so it cancels even if a key goes down
    // in the same frame.
    bool pointer = in.GetMouseButtonDown(0);
    for (const input::Touch& t : in.touches())
        pointer = pointer || t.phase == input::TouchPhase::Began;
    std::string said;
    if (pointer) {
        said = name + " stays " + prefs_.KeysLabel(action);
    } else if (!in.keysDown().empty()) {
        // Only the first key of the frame counts; others pressed with it are ignored.
        const std::string& key = in.keysDown().front();
        // Tested before Refusal, which also rejects Escape, so that cancelling does not read as an
        // error.
        if (key == "escape") {
            said = name + " stays " + prefs_.KeysLabel(action);
        } else if (const std::string why = prefs_.Refusal(action, key); !why.empty()) {
            // A refused key ends the capture too; the player has to press the row again to try
            // another.
            said = why + ": " + name + " stays " + prefs_.KeysLabel(action);
        } else {
            // Refusal has passed the key, so it has a code and the 0 meaning default is not stored
            // for it. capture_ is still the index here and may be reset only after this.
            prefs_.keys[capture_] = key;
            Keep(Preferences::kKeys[capture_], Preferences::KeyCode(key).value_or(0));
            ApplyKeys();
            said = name + ": " + Preferences::KeyLabel(key);
        }
    } else {
        return;  // still waiting
    }
    // Reset before Refresh, or the row would go on showing the prompt.
    capture_ = -1;
    // The controls stay locked for the rest of this frame, so the press that ended the capture,
    // such as Enter or a click, does not also work a control.
    unlockNextFrame_ = true;
    Say(said);
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// The frame

void SettingsMenu::Update() {
    // Stands ahead of the capture step below, so a capture that ends in this frame is unlocked by
    // the next Update at the earliest.
    if (unlockNextFrame_ && capture_ < 0) {
        unlockNextFrame_ = false;
        if (open_) screen->interactable = true;
    }
    if (!open_) return;
    // The store learns a volume once the finger has let go of it.
    if (musicVolume && !musicVolume->dragging())
        Keep(Preferences::kMusicVolume, prefs_.musicVolume, 100);
    if (effectsVolume && !effectsVolume->dragging())
        Keep(Preferences::kEffectsVolume, prefs_.effectsVolume, 100);
    Layout();
    // While a key is awaited, the arrows and Enter are candidates for the binding, so they must
    // not reach the navigation below.
    if (capture_ >= 0) return TakeCapturedKey();
    if (unlockNextFrame_) return;

    const input::Input& in = engine().input;
    // Layout may just have hidden the focused row, for example when a wide canvas turned narrow;
    // the focus then goes on to the next visible one.
    if (const Row* r = focused(); !r || !Shown(*r)) MoveFocus(1);
    // These are fixed key names, not the bound actions, so the menu can be worked in the same way
    // whatever the player has bound.
    if (Pressed(in, {"up", "pad up"})) MoveFocus(-1);
    if (Pressed(in, {"down", "pad down"})) MoveFocus(1);
    if (Pressed(in, {"left", "pad left"})) Adjust(-1);
    if (Pressed(in, {"right", "pad right"})) Adjust(1);
    // The focused row is fetched again, because the keys above may have moved the focus in this
    // same frame.
    if (Pressed(in, {"return"}))
        if (const Row* r = focused(); r && r->button && r->button->IsPressable())
            r->button->Click();
}

// Passes on each pointer the scene sets, including those inside arrays and rows. The loops bind by
// reference, so refs gets the members themselves and not copies. A new pointer field needs its own
// line here.
void SettingsMenu::ReferencesOf(scene::References& refs) {
    refs(screen);
    refs(musicVolume);
    refs(effectsVolume);
    refs(steering);
    refs(steeringLabel);
    for (auto*& k : keys)
        refs(k);
    for (auto*& k : keyLabels)
        refs(k);
    refs(resetKeys);
    refs(message);
    refs(fullscreen);
    refs(reduceMotion);
    refs(flashSafety);
    refs(threatPattern);
    refs(palette);
    refs(paletteLabel);
    refs(reminders);
    refs(back);
    for (auto*& t : tabs)
        refs(t);
    for (auto*& p : pages)
        refs(p);
    refs(tabBar);
    for (Row& r : rows) {
        refs(r.button);
        refs(r.highlight);
    }
    refs(eventManager);
    refs(player);
    refs(colour);
    refs(flashLimiter);
}
