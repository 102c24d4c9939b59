// TunnelManager: builds the tunnel from pooled segments and owns the level state.
//
// One lives in the scene. Its creation step (Awake, so the scene wires its fields before
// switching its object on) applies the developer switches, takes the stored "Level" as the
// current level (clamped into the template list), builds the first pool and finds the flow
// controller. Every frame: a recycle step every recycleFrames-th frame, then a pending level-up
// (not at the last level) and a pending level change. Segments passed by the player come back
// through Recyclables and are moved to the far end, with random distinct threat slots switched
// on while generateThreats is set.
// Wiring mistakes (no templates, a missing one, a recycle cadence below one frame) are logged
// once at creation; the tunnel then runs with what it has.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

namespace scene {
class SceneObject;
}
namespace ui {
class Image;
}
class TunnelSegment;
class EventManager;
class AnimateTunnelManager;

class TunnelManager : public scene::Behaviour {
  public:
    // The progress the reached level opens, as level indexes (the player sees one more): crazy
    // mode from 29 on, and a new character at each of the character levels. The character menu's
    // required levels are these, so the alert and the unlock always agree.
    static constexpr int CrazyModeLevel = 29;
    static constexpr std::array<int, 5> CharacterLevels = {19, 24, 29, 34, 39};

    // Developer switches, read once at creation.
    bool SetAllLevel = false;
    bool ClearAllData = false;
    bool Set30Lwl = false;

    std::vector<TunnelSegment*> tunnelSegmentTemplates;  // entry i: the template of level i
    int objectPoolSize = 25;
    std::vector<TunnelSegment*> tempRecyclables;
    AnimateTunnelManager* animateManager = nullptr;
    int frames = 0;
    int recycleFrames = 30;
    float tunnelSegmentDistance = 2.0f;
    glm::vec3 lastTunnelSegmentPosition{0.0f};
    int segmentNo = 0;
    int tempMaxThreats = 0;
    std::vector<int> segmentNumbers;
    std::optional<std::vector<int>> tempSegmentNumbers;
    std::vector<int> segmentsToActivate;
    EventManager* eventManager = nullptr;
    ui::Image* levelBar = nullptr;
    scene::SceneObject* maxLevelText = nullptr;

    static int currentLevel;
    static TunnelSegment* currentTunnelSegment;
    static int tunnelSegmentTemplatesCount;
    static bool levelUp;
    static bool levelChange;
    static std::vector<TunnelSegment*> Recyclables;
    static std::vector<TunnelSegment*> activeTunnelSegments;
    static bool generateThreats;
    // Recycle steps that moved at least one segment (for --stats and tests).
    static int recycleSteps;

    void Awake() override;
    void Update() override;

    void Init();
    void RecycleObjects();
    void LevelUp();
    void LevelChange();
    void ClearOldSegments();
    void MovePlayerToFirstSegment();
    void LevelUpRequiredScoreArrange();
    void CheckAndOpenedNewCharacterALert(int level);
    static void ClearRemainingThreats();

    // Back to the values of a fresh process: called when a new game scene is built.
    static void ResetClassState();

  private:
    // What a level-up and a level change share: the current level's template and a new pool.
    void BuildLevelPool();
};
