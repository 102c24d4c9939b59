// TunnelSegment: switching slots on and off, and the passing of the segment cleaner.
#include "tunnel/TunnelSegment.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

// Switches the threats of a segment on and off and handles the moment the player has passed it.
// The builder calls ActivateThreat while it recycles; the trigger exit undoes that, then queues
// the segment in the builder's static lists for the next recycle step.
int TunnelSegment::passedCount = 0;

void TunnelSegment::ResetClassState() {
    passedCount = 0;
}

void TunnelSegment::ActivateThreat(const std::vector<int>& activateSegments) {
    for (int s : activateSegments) {
        // A slot without a threat object is skipped too, so activeThreats never holds null and
        // RestoreDefaults can call through every entry.
        if (s < 0 || s >= static_cast<int>(threats.size()) || !threats[s]) continue;
        threats[s]->SetActive(true);
        activeThreats.push_back(threats[s]);
    }
}

void TunnelSegment::RestoreDefaults() {
    for (scene::SceneObject* t : activeThreats)
        t->SetActive(false);
    activeThreats.clear();
}

void TunnelSegment::OnTriggerExit(physics::Collider& other) {
    if (other.object().tag != "SegmentCleaner") return;
    RestoreDefaults();
    std::erase(TunnelManager::activeTunnelSegments, this);
    // A segment left from an earlier level is not queued, so the pool never mixes levels.
    if (segmentLevel == TunnelManager::currentLevel) TunnelManager::Recyclables.push_back(this);
    ++passedCount;
    ScoreManager::UpdateScore();
}

void TunnelSegment::ReferencesOf(scene::References& refs) {
    refs(segments);
    refs(tempSegments);
    refs(threats);
    refs(activeThreats);
}
