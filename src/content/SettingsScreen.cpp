// SettingsScreen: rows, sliders, toggles and choices of the settings, and the hint's two layouts.
#include "content/SettingsScreen.h"

#include <string>

#include "content/UiKit.h"
#include "flow/FirstRunHint.h"
#include "flow/SettingsMenu.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace content {

namespace {

constexpr float kRowWidth = 480.0f;
constexpr float kRowHeight = 66.0f;
// A step of 78 leaves 12 units between rows 66 high. Focus frames are 8 higher than their row, so
// 4 units still separate the frames of neighbouring rows.
constexpr float kRowStep = 78.0f;
// A control 210 wide then spans 25 to 235 from the row's middle, just inside the row's edge at
// 240.
constexpr float kControlX = 130.0f;  // the control's centre, right of the row's middle
const glm::vec4 kAccent{0.35f, 0.75f, 1.0f, 1.0f};
const glm::vec4 kTrack{1.0f, 1.0f, 1.0f, 0.22f};
const glm::vec4 kKnob{1.0f};

// An image that shows and never takes a press.
ui::Image& Decor(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                 glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const char* sprite,
                 const glm::vec4& colour) {
    auto& image = UiObject(scene, name, parent, anchor, position, size).AddBehaviour<ui::Image>();
    image.sprite = sprite;
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

// The frame a control shows while it has the focus; hidden until then.
scene::SceneObject& FocusFrame(scene::Scene& scene, const std::string& name,
                               scene::SceneObject& parent, glm::vec2 position, glm::vec2 size) {
    scene::SceneObject& o = Decor(scene, name, parent, {0.5f, 0.5f}, position, size,
                                  "rounded-panel", {1.0f, 1.0f, 1.0f, 0.16f})
                                .object();
    // The caller keeps the returned object and hands it to the menu in a `rows` entry, which is
    // how it can be shown later.
    o.SetActive(false);
    return o;
}

// Builds the rows of one page from the top down and lists them with the menu.
class Page {
  public:
    // Keeps references, so the scene, the menu and the page object must outlive it. It is a helper
    // for the time of building: what it makes belongs to the scene, and only its running offset
    // and last focus frame are its own.
    Page(scene::Scene& scene, SettingsMenu& menu, scene::SceneObject& page, int index)
        : scene_(scene), menu_(menu), page_(page), index_(index) {}

    // A row: its focus frame first (drawn under it) and its label on the left.
    scene::SceneObject& Row(const std::string& name, const std::string& label) {
        // Anchored to the middle of the page's top edge and placed by its centre, half a row below
        // the offset so far: the first rows sit at -33, -111 and -189.
        scene::SceneObject& row = UiObject(scene_, name + "Row", page_, {0.5f, 1.0f},
                                           {0.0f, -kRowHeight / 2 - y_}, {kRowWidth, kRowHeight});
        y_ += kRowStep;
        // Remembered for the List call that follows. The frame is 492 by 74, so it shows 6 units
        // past the row at each side and 4 above and below.
        highlight_ =
            &FocusFrame(scene_, name + "Focus", row, {0, 0}, {kRowWidth + 12, kRowHeight + 8});
        // A row without a label gets no caption object, which leaves its whole width to the
        // control.
        if (!label.empty()) {
            // Spans 5 to 225 from the row's left edge, which ends 15 units short of the row's
            // middle, where the controls begin.
            auto& text =
                UiText(scene_, name + "Caption", row, {0.0f, 0.5f}, {115, 0}, {220, 50}, label, 26);
            text.alignment = ui::TextAlignment::MiddleLeft;
        }
        return row;
    }

    // Pairs the button with the frame of the latest Row, so it must be called after the control's
    // own Row and before the next one; otherwise the wrong row would light up. The order of these
    // calls is also the order of the menu's rows.
    void List(ui::Button& button) { menu_.rows.push_back({&button, highlight_, index_}); }

    // A slider with its value at the right end of the row.
    ui::Slider& Slider(const std::string& name, const std::string& label) {
        scene::SceneObject& row = Row(name, label);
        // The slider covers 0 to 170 from the row's middle. With the knob at the right end, half
        // of its 34 units hang over, to 187, and the value text begins at 188, so the two do not
        // touch.
        scene::SceneObject& o =
            UiObject(scene_, name, row, {0.5f, 0.5f}, {kControlX - 45, 0}, {170, 56});
        auto& button = o.AddBehaviour<ui::Button>();
        Decor(scene_, name + "Track", o, {0.5f, 0.5f}, {0, 0}, {170, 12}, "rounded-panel", kTrack);
        // As large as the track and made after it, so it covers the track. A horizontal fill lets
        // the slider show a part of it without resizing it.
        auto& fill = Decor(scene_, name + "Fill", o, {0.5f, 0.5f}, {0, 0}, {170, 12}, "", kAccent);
        fill.fillMethod = ui::FillMethod::Horizontal;
        scene::SceneObject& knob =
            Decor(scene_, name + "Handle", o, {1.0f, 0.5f}, {0, 0}, {34, 34}, "knob", kKnob)
                .object();
        // A child of the row rather than of the slider, so the number lies outside the slider's
        // own rectangle.
        auto& value = UiText(scene_, name + "Value", row, {1.0f, 0.5f}, {-26, 0}, {52, 40}, "", 24);
        value.alignment = ui::TextAlignment::MiddleRight;
        // Shares its object with the button, which is added first because the slider needs a
        // pointer to it.
        auto& slider = o.AddBehaviour<ui::Slider>();
        slider.button = &button;
        slider.fill = &fill;
        slider.handle = knob.GetBehaviour<ui::Rect>();
        slider.valueText = &value;
        List(button);
        return slider;
    }

    // A button on the right of the row whose label is the current choice.
    ui::Button& Choice(const std::string& name, const std::string& label, ui::Text*& value) {
        scene::SceneObject& row = Row(name, label);
        ui::Button& button =
            UiButton(scene_, name, row, {0.5f, 0.5f}, {kControlX, 0}, {210, 56}, "", 24);
        // Relies on UiButton naming its label child after the button with "Label" added. The
        // results are used unchecked, so a change to that naming must be made here too.
        value = button.object().transform().Find(name + "Label")->object().GetBehaviour<ui::Text>();
        List(button);
        return button;
    }

    // A row that is one wide button.
    ui::Button& Wide(const std::string& name, const std::string& label) {
        // The empty label leaves out the caption, which a centred button 320 wide would otherwise
        // overlap.
        scene::SceneObject& row = Row(name, "");
        ui::Button& button =
            UiButton(scene_, name, row, {0.5f, 0.5f}, {0, 0}, {320, 56}, label, 24);
        List(button);
        return button;
    }

    // A switch with "On"/"Off" written beside it, so it reads without its colour.
    ui::Toggle& Toggle(const std::string& name, const std::string& label) {
        scene::SceneObject& row = Row(name, label);
        // The whole 210 by 56 area belongs to the button, words and switch alike. Inside it the
        // text spans 5 to 85 from the left and the track 105 to 205.
        scene::SceneObject& o =
            UiObject(scene_, name, row, {0.5f, 0.5f}, {kControlX, 0}, {210, 56});
        auto& button = o.AddBehaviour<ui::Button>();
        auto& state = UiText(scene_, name + "State", o, {0.0f, 0.5f}, {45, 0}, {80, 40}, "", 24);
        auto& track = Decor(scene_, name + "Track", o, {1.0f, 0.5f}, {-55, 0}, {100, 50},
                            "switch-track", kTrack);
        // A child of the track, so its position is measured from the track's left edge. At 44 in a
        // track 50 high it leaves 3 units above and below when centred.
        scene::SceneObject& knob = Decor(scene_, name + "Knob", track.object(), {0.0f, 0.5f},
                                         {0, 0}, {44, 44}, "knob", kKnob)
                                       .object();
        auto& toggle = o.AddBehaviour<ui::Toggle>();
        toggle.button = &button;
        toggle.track = &track;
        toggle.knob = knob.GetBehaviour<ui::Rect>();
        toggle.label = &state;
        List(button);
        return toggle;
    }

    // A line of text that is not a control.
    void Note(const std::string& name, const std::string& text) {
        // The line is 40 high with its centre 20 below the offset, so it starts exactly where the
        // next row would have. It is not listed with the menu, so it has no entry in `rows` and no
        // focus frame.
        UiText(scene_, name, page_, {0.5f, 1.0f}, {0.0f, -20 - y_}, {kRowWidth, 40}, text, 20)
            .color = {1.0f, 1.0f, 1.0f, 0.75f};
        y_ += 44.0f;
    }

  private:
    scene::Scene& scene_;
    SettingsMenu& menu_;
    scene::SceneObject& page_;
    // Written into each `rows` entry to tell which page the control is on: 0 or 1.
    int index_;
    // How far below the page's top the next row starts. It only grows, so the order of calls is
    // the order down the page.
    float y_ = 0.0f;
    // The focus frame of the latest Row; null until the first one is made.
    scene::SceneObject* highlight_ = nullptr;
};

}  // namespace

SettingsMenu& BuildSettingsScreen(scene::Scene& scene, scene::SceneObject& canvas) {
    scene::SceneObject& screen = UiGroup(scene, "Settings Menu UI", canvas, 0.0f);
    // Made before the title, tabs and pages so that it lies under them.
    Backdrop(scene, screen, {0.03f, 0.04f, 0.09f, 0.96f});
    auto& menu = scene.Create("Settings").AddBehaviour<SettingsMenu>();
    menu.screen = screen.GetBehaviour<ui::Group>();
    UiText(scene, "SettingsTitle", screen, {0.5f, 1.0f}, {0, -70}, {440, 80}, "SETTINGS", 52);

    // The tabs (portrait): the focus passes over them first.
    scene::SceneObject& tabs =
        UiObject(scene, "SettingsTabs", screen, {0.5f, 1.0f}, {0, -150}, {520, 60});
    menu.tabBar = &tabs;
    const char* tabNames[2] = {"SOUND & KEYS", "DISPLAY & ACCESS"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "SettingsTab" + std::to_string(i + 1);
        // Tabs 250 wide at -130 and 130 leave 10 units between them and fit the bar of 520.
        const glm::vec2 at{i == 0 ? -130.0f : 130.0f, 0.0f};
        scene::SceneObject& focus = FocusFrame(scene, name + "Focus", tabs, at, {262, 66});
        ui::Button& tab = UiButton(scene, name, tabs, {0.5f, 0.5f}, at, {250, 56}, tabNames[i], 22);
        // The same lookup by name as in Choice, here making the tab's label the graphic its button
        // acts on.
        tab.targetGraphic =
            tab.object().transform().Find(name + "Label")->object().GetBehaviour<ui::Text>();
        menu.tabs[i] = &tab;
        // Page -1 marks a tab, which belongs to neither page. The back button uses -2, so code
        // that reads `rows` must not take the number for an index without checking it.
        menu.rows.push_back({&tab, &focus, -1});
    }

    scene::SceneObject* pageObjects[2];
    // Both pages are made at the same place with the same size; the menu gets their rects so that
    // it can arrange them.
    for (int i = 0; i < 2; ++i) {
        pageObjects[i] = &UiObject(scene, "SettingsPage" + std::to_string(i + 1), screen,
                                   {0.5f, 1.0f}, {0, -200 - 310}, {kRowWidth, 620});
        menu.pages[i] = pageObjects[i]->GetBehaviour<ui::Rect>();
        // The rows hang from the page's top.
        menu.pages[i]->pivot = {0.5f, 1.0f};
    }

    // With three keys this page has seven rows of 78 and a note of 44, together 590 of the page's
    // 620 units. One more row would run past its bottom.
    Page sound(scene, menu, *pageObjects[0], 0);
    menu.musicVolume = &sound.Slider("MusicVolumeSlider", "Music");
    menu.effectsVolume = &sound.Slider("EffectsVolumeSlider", "Effects");
    menu.steering = &sound.Choice("SteeringButton", "Steering", menu.steeringLabel);
    // Must hold one name for each action, in the order of BoundAction. A missing entry would be a
    // null pointer, which cannot be made into the string that Choice takes.
    const char* keyNames[kBoundActions] = {"KeyLeftButton", "KeyRightButton", "KeyPauseButton"};
    for (int i = 0; i < kBoundActions; ++i)
        menu.keys[i] =
            &sound.Choice(keyNames[i], Preferences::ActionLabel(BoundAction(i)), menu.keyLabels[i]);
    menu.resetKeys = &sound.Wide("ResetKeysButton", "RESET KEYS");
    sound.Note("PadButtonsText", "Pad: d-pad or stick turns \u00b7 A presses \u00b7 B goes back");

    // A new Page starts again from the top with an offset of 0, so the two columns are laid out
    // independently.
    Page access(scene, menu, *pageObjects[1], 1);
    menu.fullscreen = &access.Toggle("FullscreenToggle", "Fullscreen");
    menu.reduceMotion = &access.Toggle("ReduceMotionToggle", "Reduce motion");
    menu.flashSafety = &access.Toggle("FlashSafetyToggle", "Flash safety");
    menu.threatPattern = &access.Toggle("ThreatPatternToggle", "Threat pattern");
    menu.palette = &access.Choice("PaletteButton", "Threat colours", menu.paletteLabel);
    menu.reminders = &access.Toggle("RemindersToggle", "Reminders");

    // Spans 140 to 180 above the bottom edge, clear of the back button, whose top is at 122.
    auto& message =
        UiText(scene, "SettingsMessage", screen, {0.5f, 0.0f}, {0, 160}, {500, 40}, "", 22);
    message.color = {1.0f, 0.85f, 0.6f, 1.0f};
    menu.message = &message;
    ui::Button& back =
        UiButton(scene, "SettingsBackButton", screen, {0.5f, 0.0f}, {0, 80}, {260, 84}, "BACK", 34);
    menu.back = &back;
    // Listed last, after both pages. It has no focus frame, so the second field is null and must
    // be tested before use.
    menu.rows.push_back({&back, nullptr, -2});
    return menu;
}

FirstRunHint& BuildFirstRunHint(scene::Scene& scene, scene::SceneObject& inGame) {
    scene::SceneObject& group = UiGroup(scene, "FirstRunHint", inGame, 0.0f);
    auto& hint = group.AddBehaviour<FirstRunHint>();
    hint.group = group.GetBehaviour<ui::Group>();

    // Low in the middle: clear of the score line, the pause control and the level-0 arrows.
    scene::SceneObject& keys =
        UiObject(scene, "HintKeys", group, {0.5f, 0.5f}, {0, -330}, {500, 70});
    Decor(scene, "HintKeysPanel", keys, {0.5f, 0.5f}, {0, 0}, {500, 70}, "rounded-panel",
          {0.02f, 0.03f, 0.08f, 0.7f});
    hint.keysLayout = &keys;
    hint.keysText = &UiText(scene, "HintKeysText", keys, {0.5f, 0.5f}, {0, 0}, {480, 60}, "", 26);

    // The two halves a finger turns with, below the score line.
    scene::SceneObject& halves = scene.Create("HintHalves", &group);
    hint.touchLayout = &halves;
    for (int i = 0; i < 2; ++i) {
        scene::SceneObject& half = scene.Create(i == 0 ? "HintLeftHalf" : "HintRightHalf", &halves);
        auto& r = half.AddBehaviour<ui::Rect>();
        // The anchors give each half its side of the parent's width and the lower 60 percent of
        // its height, so the layout follows the canvas size. The negative width delta then narrows
        // it: in a parent 600 wide, each half is 300 - 12 = 288.
        r.anchorMin = {i == 0 ? 0.0f : 0.5f, 0.0f};
        r.anchorMax = {i == 0 ? 0.5f : 1.0f, 0.6f};
        r.sizeDelta = {-12, 0};
        auto& shade = half.AddBehaviour<ui::Image>();
        shade.color = {1.0f, 1.0f, 1.0f, 0.08f};
        // The shade only marks the area and must not take the taps that it asks for.
        shade.raycastTarget = false;
        UiText(scene, half.name + "Text", half, {0.5f, 0.5f}, {0, 0}, {240, 90},
               i == 0 ? "Tap this half\nto turn left" : "Tap this half\nto turn right", 26);
    }
    // Only the key layout is active at the start, so the two are not shown over each other.
    halves.SetActive(false);
    return hint;
}

}  // namespace content
