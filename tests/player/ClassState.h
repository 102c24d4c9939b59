// ClassState: puts every class-wide field the player and flow tests touch back to a fresh start.
#pragma once

#include "audio/AudioManager.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

// Called before a test builds its scene and again after it, so no class-wide pointer outlives
// the engine whose objects it points into.
inline void ResetGameClassState() {
    TunnelManager::ResetClassState();
    ScoreManager::ResetClassState();
    AudioManager::ResetClassState();
    EventManager::ResetClassState();
    CharacterManager::ResetClassState();
    TunnelSegment::ResetClassState();
}
