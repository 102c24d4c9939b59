// SettingsScreen: the settings screen's layout, and the first runs' hint, in the canvas.
//
// BuildSettingsScreen is called while the UI is built, after the other menus and before the
// flash, so the screen is drawn over every menu and the pause screen and under the flash. It
// makes the hidden group "Settings Menu UI" (title, two tabs, two pages of rows, a message line
// and "SettingsBackButton") and the SettingsMenu on "Settings", with every control wired to it:
//   page 0 "SOUND & KEYS"      "MusicVolumeSlider", "EffectsVolumeSlider", "SteeringButton",
//                              "KeyLeftButton", "KeyRightButton", "KeyPauseButton",
//                              "ResetKeysButton", the pad's buttons (a line, not a control)
//   page 1 "DISPLAY & ACCESS"  "FullscreenToggle", "ReduceMotionToggle", "FlashSafetyToggle",
//                              "ThreatPatternToggle", "PaletteButton", "RemindersToggle"
//   tabs                       "SettingsTab1", "SettingsTab2" (portrait only)
// Rows are 78 reference units apart in a 480 wide column; the pages sit side by side from a
// canvas 1100 units wide. The flow's ways in (the main menu's gear "SettingsButton" and the pause
// screen's "PauseSettingsButton") are the scene's to bind.
// BuildFirstRunHint puts the hint ("FirstRunHint": the key line low in the middle, or the two
// screen halves below the score line) under the in-game display, with its FirstRunHint.
#pragma once

namespace scene {
class Scene;
class SceneObject;
}  // namespace scene
class SettingsMenu;
class FirstRunHint;

namespace content {

SettingsMenu& BuildSettingsScreen(scene::Scene& scene, scene::SceneObject& canvas);
FirstRunHint& BuildFirstRunHint(scene::Scene& scene, scene::SceneObject& inGame);

}  // namespace content
