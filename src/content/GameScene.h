// GameScene: builds the whole game scene into an engine: tunnel, level templates, player, UI.
//
// The host calls BuildGameScene once, after the settings store is open and before the first
// frame. It first returns every class-wide field of the game to its start value, so a process
// (a test, say) may build as many scenes as it likes, one after another.
//
// What the scene holds (the names behaviours look up):
//   "EventManager"            the flow controller
//   "Canvas"                  the UI, 540 x 960 reference units: "ScoreText", "LastScoreText",
//                             "BestScoreText", "LevelBar", "MaxLevelText", "LevelText",
//                             "SpeedText", "LevelUpInfoText", "LeftTouchImage",
//                             "RightTouchImage", "CrazyModeEnableNotification",
//                             "NewCharacterEnableNotification"
//   "Score"                   the score keeper
//   "Level Templates"         inactive: one "Level N" segment template per level
//   "Player"                  the player's body on the tunnel axis at z = 0, with "Hit Detector"
//                             and "Near Detector" below it, the "Segment Cleaner" behind it and
//                             "Main Camera" behind and above, all rolling with it
//   "Tunnel"                  the tunnel builder; the pool's segments become its children
#pragma once

#include <optional>

#include "content/ConfigFile.h"
#include "content/LevelFile.h"
#include "content/Sounds.h"
#include "player/PlayerController.h"

namespace platform {
class Engine;
}

namespace content {

// Physics layers.
constexpr int kThreatLayer = 8;
constexpr int kSegmentLayer = 9;
constexpr int kDetectorLayer = 10;
constexpr int kCleanerLayer = 11;
// Drawing layers: the riders' models on the cards of their menu, seen by the cards' cameras only.
constexpr int kRiderCardLayer = 12;

// Rest places of a segment's wall pieces, by index: 0 the bottom, 4 the top, 2 and 6 the sides.
constexpr glm::vec3 kWallPositions[8] = {
    {0.0f, -2.41f, 0.0f},    {-1.707f, -1.703f, 0.0f}, {-2.414f, 0.004f, 0.0f},
    {-1.707f, 1.711f, 0.0f}, {0.0f, 2.418f, 0.0f},     {1.707f, -1.703f, 0.0f},
    {2.414f, 0.004f, 0.0f},  {1.707f, 1.711f, 0.0f},
};
// The roll (degrees about +z) that turns "down" (0, -1, 0) towards wall piece i.
constexpr float kSlotRoll[8] = {0.0f, -45.0f, -90.0f, -135.0f, 180.0f, 45.0f, 90.0f, 135.0f};

struct SceneOptions {
    // This launch's steering (the command line, a replay), over the player's stored choice;
    // absent: the stored one (see flow/SettingsMenu.h).
    std::optional<RotationType> steering;
    bool mobile = false;
    // A debug camera flown with the keys and mouse in place of the player's.
    bool freeCamera = false;
    // Where the composed music is and where its rendering is kept (none: generated tones).
    SoundOptions sounds;
    // Advert units, the rewarded keyword and the store page (assets/config.toml).
    Config config;
};

void BuildGameScene(platform::Engine& engine, const LevelFile& levels,
                    const SceneOptions& options = {});

// Every class-wide field of the game back to its start value.
void ResetGameState();

}  // namespace content
