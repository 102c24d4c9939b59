// AnimateTunnelManager: switches the tunnel's look between normal and crazy mode.
//
// One lives in the scene. Its creation step (Awake) finds the camera of "Main Camera" and the
// UI group of "Game Over Flash" (switched on by then); a camera missing then is looked for again
// when the field-of-view pattern is drawn. The tunnel builder
// calls AnimateCrazyMode(true) from Init whenever the stored "CrazyMode" is 1, and the crazy-mode
// switch calls it with the newly chosen mode. Every call flashes the screen (dropped while
// another flash runs), kills every sequence started before (their on-kill callbacks put pieces,
// threats and the camera back), swaps the materials of the active segments' wall pieces and
// threats, and turns the plain colour lerpers on in normal mode, off in crazy mode. In crazy mode
// it then starts one looping tunnel pattern drawn at random and a pulse on every threat.
// Only the segments in TunnelManager::activeTunnelSegments at the moment of the call are touched.
#pragma once

#include <array>

#include <glm/vec3.hpp>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/tween/Handle.h"

namespace render {
class Camera;
}
namespace ui {
class Group;
}
class Threat;
class TunnelSegment;

class AnimateTunnelManager : public scene::Behaviour {
  public:
    render::Camera* mainCamera = nullptr;  // "Main Camera"
    ui::Group* gameOverFlash = nullptr;    // "Game Over Flash"
    // Rest local position of a wall piece, by its index in the segment's pieces.
    std::array<glm::vec3, 8> segmentDefaultPositions;
    // Every sequence started here and not yet killed.
    std::vector<tween::Handle> sequences;

    static bool IsCrazyMode;
    static void ResetClassState();

    AnimateTunnelManager();
    AnimateTunnelManager(const AnimateTunnelManager& other);

    void Awake() override;
    void ReferencesOf(scene::References& refs) override;

    void AnimateCrazyMode(bool crazyMode);
    void Animate16();
    void Animate6();
    void Animate5();
    routine::Routine Flash();

  private:
    void KillAllSeq();
    static std::vector<TunnelSegment*> SegmentsToDress();
    void ArrangeTunnelSegmentMaterials(bool isCrazyMode);
    void ArrangeThreatMaterials(bool isCrazyMode);
    void ArrangeColorLerpers(bool isCrazyMode);
    void Animate17();
    void Animate15();
    // The threats of the active segments, as the pulse and the material swap see them.
    static std::vector<Threat*> ThreatsOf(const std::vector<scene::SceneObject*>& threats);
};
