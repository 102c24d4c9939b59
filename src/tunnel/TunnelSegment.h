// TunnelSegment: one ring of the tunnel, its threat slots, and the report that the player passed.
//
// As a level template it carries the level's look, slot layout and placement numbers; as a pool
// member (a copy placed by TunnelManager) it switches threats on when told, switches them off
// once passed, queues itself for recycling and scores a point.
// Passing: when a collider tagged "SegmentCleaner" leaves this segment's trigger volume:
// RestoreDefaults, leave activeTunnelSegments, join Recyclables if segmentLevel is the current
// level, then ScoreManager::UpdateScore. Anything else leaving changes nothing.
#pragma once

#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

namespace scene {
class SceneObject;
}

class TunnelSegment : public scene::Behaviour {
  public:
    std::vector<scene::SceneObject*> segments;  // the wall pieces; their count is the slot count
    render::MaterialRef normalModeMaterial;
    render::MaterialRef crazyModeMaterial;
    std::vector<scene::SceneObject*> tempSegments;  // not used
    int segmentLevel = 0;
    int maxThreats = 3;
    int threatChance = 100;
    std::vector<scene::SceneObject*> threats;  // entry i: the threat (or group) of slot i
    std::vector<scene::SceneObject*> activeThreats;

    // Activates threats[s] for each slot s, in order, and records them. Slots outside threats
    // are skipped (a template error, never passed by the tunnel builder).
    void ActivateThreat(const std::vector<int>& activateSegments);
    // Switches every active threat off, in order, and forgets them; positions stay as they are.
    void RestoreDefaults();

    void OnTriggerExit(physics::Collider& other) override;
    void ReferencesOf(scene::References& refs) override;

    // Segments passed since the scene was built (for --stats and tests; not part of the rules).
    static int passedCount;
    static void ResetClassState();
};
