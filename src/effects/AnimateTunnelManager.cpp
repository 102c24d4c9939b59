// AnimateTunnelManager: switches the tunnel's look between normal and crazy mode.
#include "effects/AnimateTunnelManager.h"

#include <cstddef>

#include "effects/ColorLerper.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Group.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {
// Largest offset along local z in Animate15. Two pieces moving in opposite directions are up to
// 1.2 apart at the turn.
constexpr float kSlide = 0.6f;
constexpr float kSway = 0.3f;
// Animate6 writes this scale to a piece without reading the piece's own, both at the start of each
// loop and when the sequence is killed. It therefore has to match the scale the wall pieces
// normally have.
const glm::vec3 kRestScale{2.0f, 1.0f, 2.0f};
// 0.8 times kRestScale on each axis, so the pulse keeps a piece's proportions.
const glm::vec3 kPulseScale{1.6f, 0.8f, 1.6f};
// Equals the first and last value in Animate17's step table. Change them together, or killing the
// pattern leaves the camera at a different field of view from the one the loop starts and ends on.
constexpr float kCameraRestFov = 75.0f;
}  // namespace

// Shared by all instances and not tied to the life of any one, which is why ResetClassState exists
// to put it back.
bool AnimateTunnelManager::IsCrazyMode = false;

void AnimateTunnelManager::ResetClassState() {
    IsCrazyMode = false;
}

// The eight rest positions form a ring of radius about 2.41 around the local z axis. Indexes 0 to
// 4 run from lowest to highest y through negative x, and 5 to 7 go up again through positive x.
// Even indexes lie on the axes and odd ones on the diagonals, so parity alternates all the way
// round, which Animate15 relies on.
AnimateTunnelManager::AnimateTunnelManager()
    : segmentDefaultPositions{{{0.0f, -2.41f, 0.0f},
                               {-1.707f, -1.703f, 0.0f},
                               {-2.414f, 0.004f, 0.0f},
                               {-1.707f, 1.711f, 0.0f},
                               {0.0f, 2.418f, 0.0f},
                               {1.707f, -1.703f, 0.0f},
                               {2.414f, 0.004f, 0.0f},
                               {1.707f, 1.711f, 0.0f}}} {}

// A copy starts no sequences of its own: the originals stay the original's to kill.
AnimateTunnelManager::AnimateTunnelManager(const AnimateTunnelManager& other)
    : scene::Behaviour(other),
      mainCamera(other.mainCamera),
      gameOverFlash(other.gameOverFlash),
      segmentDefaultPositions(other.segmentDefaultPositions) {}

void AnimateTunnelManager::Awake() {
    // The stored setting can only confirm or clear a flag that is already true. When the flag is
    // false the setting is not read, and crazy mode waits for a call to AnimateCrazyMode.
    if (IsCrazyMode) IsCrazyMode = engine().settings->GetInt("CrazyMode", 0) == 1;
    gameOverFlash = engine().scene.FindBehaviour<ui::Group>("Game Over Flash");
    mainCamera = engine().scene.FindBehaviour<render::Camera>("Main Camera");
    if (!gameOverFlash)
        logging::Error(
            "AnimateTunnelManager: no UI group on \"Game Over Flash\"; mode switches will not "
            "flash");
    if (!mainCamera)
        logging::Error(
            "AnimateTunnelManager: no camera on \"Main Camera\"; the field-of-view pattern is "
            "skipped");
}

void AnimateTunnelManager::ReferencesOf(scene::References& refs) {
    refs(mainCamera);
    refs(gameOverFlash);
}

// The order matters: old sequences are killed before new ones are added to the same list, and
// before Animate5 reads the threats' current scale as their rest scale. Only the static flag is
// set here; the stored setting is left as it is.
void AnimateTunnelManager::AnimateCrazyMode(bool crazyMode) {
    IsCrazyMode = crazyMode;
    StartRoutine(Flash());
    KillAllSeq();
    ArrangeTunnelSegmentMaterials(crazyMode);
    ArrangeThreatMaterials(crazyMode);
    ArrangeColorLerpers(crazyMode);
    // Normal mode ends here with no sequences kept, as KillAllSeq has emptied the list and nothing
    // refills it.
    if (!crazyMode) return;
    // The default branch takes every draw other than 0, 1 and 2, so exactly one pattern is called
    // whatever the number.
    switch (engine().random.Range(0, 4)) {
        case 0:
            Animate17();
            break;
        case 1:
            Animate15();
            break;
        case 2:
            Animate6();
            break;
        default:
            Animate16();
            break;
    }
    Animate5();
}

void AnimateTunnelManager::KillAllSeq() {
    // Kill callbacks may start tweens of their own, never sequences kept here; a snapshot keeps
    // the walk safe anyway.
    std::vector<tween::Handle> running;
    // The member is empty before the first kill callback runs, so a second call finds nothing left
    // to kill.
    running.swap(sequences);
    for (tween::Handle h : running)
        engine().tweens.Kill(h);
}

std::vector<TunnelSegment*> AnimateTunnelManager::SegmentsToDress() {
    // The active segments and those just passed, which come back ahead when recycled: a
    // segment waiting behind the player must not return in the other mode's look.
    std::vector<TunnelSegment*> all = TunnelManager::activeTunnelSegments;
    all.insert(all.end(), TunnelManager::Recyclables.begin(), TunnelManager::Recyclables.end());
    return all;
}

// Only material slot 0 is replaced and further slots keep their materials. A renderer with an
// empty list first gets one slot, so that the write to index 0 is valid.
void AnimateTunnelManager::ArrangeTunnelSegmentMaterials(bool isCrazyMode) {
    for (TunnelSegment* segment : SegmentsToDress()) {
        if (!segment) continue;
        const render::MaterialRef& wanted =
            isCrazyMode ? segment->crazyModeMaterial : segment->normalModeMaterial;
        for (scene::SceneObject* piece : segment->segments) {
            auto* renderer = piece ? piece->GetBehaviour<render::MeshRenderer>() : nullptr;
            if (!renderer) continue;
            std::vector<render::MaterialRef> list = renderer->sharedMaterials;
            if (list.empty()) list.resize(1);
            list[0] = wanted;
            renderer->sharedMaterials = list;
        }
    }
}

// The choice is made for the whole list, not per slot. If each slot carries a Threat itself, those
// are returned. A single null slot or group discards what was gathered, and the second pass
// searches every non-null slot through its children. An empty input gives an empty result. The
// pointers returned by the first pass are never null.
std::vector<Threat*> AnimateTunnelManager::ThreatsOf(
    const std::vector<scene::SceneObject*>& threats) {
    std::vector<Threat*> direct;
    bool everyOneCarries = true;
    for (scene::SceneObject* o : threats) {
        Threat* t = o ? o->GetBehaviour<Threat>() : nullptr;
        if (!t) {
            everyOneCarries = false;
            break;
        }
        direct.push_back(t);
    }
    if (everyOneCarries) return direct;
    // A slot holding a group: its switched-on threats, depth first.
    std::vector<Threat*> nested;
    for (scene::SceneObject* o : threats) {
        if (!o) continue;
        for (Threat* t : o->GetBehavioursInChildren<Threat>())
            nested.push_back(t);
    }
    return nested;
}

void AnimateTunnelManager::ArrangeThreatMaterials(bool isCrazyMode) {
    for (TunnelSegment* segment : SegmentsToDress()) {
        if (!segment) continue;
        for (scene::SceneObject* o : segment->threats) {
            if (!o) continue;
            std::vector<Threat*> list;
            // Here each slot is judged on its own: its own Threat wins, and the children are
            // searched only when it has none.
            if (Threat* t = o->GetBehaviour<Threat>())
                list.push_back(t);
            else
                list = o->GetBehavioursInChildren<Threat>();
            for (Threat* t : list) {
                t->threatMaterials =
                    isCrazyMode ? t->threatCrazyMaterials : t->threatNormalMaterials;
                // Called after the list is swapped, so Init runs with the new mode's materials in
                // place.
                t->Init();
            }
        }
    }
}

void AnimateTunnelManager::ArrangeColorLerpers(bool isCrazyMode) {
    for (ColorLerper* lerper : engine().scene.FindObjectsOfType<ColorLerper>())
        lerper->SetEnabled(!isCrazyMode);
}

void AnimateTunnelManager::Animate17() {
    // The camera rides with the player, who may join the scene after this animator: look again.
    if (!mainCamera) mainCamera = engine().scene.FindBehaviour<render::Camera>("Main Camera");
    // Without a camera no sequence is added, and a draw of this pattern leaves just the threat
    // pulse running.
    if (!mainCamera) return;
    render::Camera& camera = *mainCamera;
    tween::Manager& tweens = engine().tweens;
    tween::SequenceRef seq = tweens.Sequence();
    // Pairs of target field of view and duration. The zero-length first step sets 75 at once and
    // the last step returns to 75, so the loop restarts without a jump. The durations add up to
    // 21.
    const float steps[][2] = {{75, 0}, {50, 1.5f}, {90, 3},    {50, 3},    {90, 3},
                              {50, 3}, {90, 3},    {75, 1.5f}, {50, 1.5f}, {75, 1.5f}};
    for (const auto& s : steps)
        seq.Append(tween::FieldOfView(camera, s[0], s[1]));
    // The callback holds the camera itself, not the member, so it restores the camera this
    // sequence drove even if mainCamera changes later.
    seq.SetLoops(-1).SetRecyclable().OnKill(
        [&tweens, &camera] { tweens.Play(tween::FieldOfView(camera, kCameraRestFov, 1.0f)); });
    sequences.push_back(seq);
}

void AnimateTunnelManager::Animate15() {
    tween::Manager& tweens = engine().tweens;
    const auto& active = TunnelManager::activeTunnelSegments;
    for (size_t k = 0; k < active.size(); ++k) {
        if (!active[k]) continue;
        const auto& pieces = active[k]->segments;
        // Bounded by both lists, since a piece beyond the eighth has no rest position to move
        // around.
        for (size_t i = 0; i < pieces.size() && i < segmentDefaultPositions.size(); ++i) {
            if (!pieces[i]) continue;
            scene::Transform& t = pieces[i]->transform();
            const glm::vec3 rest = segmentDefaultPositions[i];
            // Neighbours slide in opposite directions, around the ring and from one segment to the
            // next. In segment 0, piece 0 goes to +0.6 and piece 1 to -0.6; in segment 1, piece 0
            // goes to -0.6. Null segments still count in k, so a gap does not shift the parity of
            // those after it.
            const float d = (k + i) % 2 == 0 ? kSlide : -kSlide;
            tween::SequenceRef seq = tweens.Sequence();
            // The zero-length move puts the piece at its tabled position first, wherever it was.
            // The callback keeps a reference to the transform, so the piece must outlive its
            // sequence.
            seq.Append(tween::LocalMove(t, rest, 0.0f))
                .Append(tween::LocalMove(t, rest + glm::vec3(0.0f, 0.0f, d), 1.0f))
                .Append(tween::LocalMove(t, rest, 1.0f))
                .SetLoops(-1)
                .SetRecyclable()
                .OnKill([&tweens, &t, rest] { tweens.Play(tween::LocalMove(t, rest, 0.0f)); });
            sequences.push_back(seq);
        }
    }
}

// Every piece gets the same offsets at the same time, so the ring sways as a whole and keeps its
// shape: 0.3 to either side in x, then in y, then back to rest. One loop lasts 5.
void AnimateTunnelManager::Animate16() {
    tween::Manager& tweens = engine().tweens;
    for (TunnelSegment* segment : TunnelManager::activeTunnelSegments) {
        if (!segment) continue;
        const auto& pieces = segment->segments;
        for (size_t i = 0; i < pieces.size() && i < segmentDefaultPositions.size(); ++i) {
            if (!pieces[i]) continue;
            scene::Transform& t = pieces[i]->transform();
            const glm::vec3 rest = segmentDefaultPositions[i];
            tween::SequenceRef seq = tweens.Sequence();
            seq.Append(tween::LocalMove(t, rest, 0.0f))
                .Append(tween::LocalMove(t, rest + glm::vec3(kSway, 0.0f, 0.0f), 1.0f))
                .Append(tween::LocalMove(t, rest + glm::vec3(-kSway, 0.0f, 0.0f), 1.0f))
                .Append(tween::LocalMove(t, rest + glm::vec3(0.0f, kSway, 0.0f), 1.0f))
                .Append(tween::LocalMove(t, rest + glm::vec3(0.0f, -kSway, 0.0f), 1.0f))
                .Append(tween::LocalMove(t, rest, 1.0f))
                .SetLoops(-1)
                .SetRecyclable()
                .OnKill([&tweens, &t, rest] { tweens.Play(tween::LocalMove(t, rest, 0.0f)); });
            sequences.push_back(seq);
        }
    }
}

// Scales about fixed values and needs no position table, so it covers all pieces of a segment, not
// just the first eight.
void AnimateTunnelManager::Animate6() {
    tween::Manager& tweens = engine().tweens;
    for (TunnelSegment* segment : TunnelManager::activeTunnelSegments) {
        if (!segment) continue;
        for (scene::SceneObject* piece : segment->segments) {
            if (!piece) continue;
            scene::Transform& t = piece->transform();
            tween::SequenceRef seq = tweens.Sequence();
            seq.Append(tween::LocalScale(t, kRestScale, 0.0f))
                .Append(tween::LocalScale(t, kPulseScale, 0.3f))
                .Append(tween::LocalScale(t, kRestScale, 0.3f))
                .SetLoops(-1)
                .SetRecyclable()
                .OnKill([&tweens, &t] { tweens.Play(tween::LocalScale(t, kRestScale, 0.0f)); });
            sequences.push_back(seq);
        }
    }
}

void AnimateTunnelManager::Animate5() {
    tween::Manager& tweens = engine().tweens;
    for (TunnelSegment* segment : TunnelManager::activeTunnelSegments) {
        if (!segment) continue;
        for (Threat* threat : ThreatsOf(segment->threats)) {
            scene::Transform& t = threat->transform();
            // The scale found now counts as the rest scale for the pulse and for the kill
            // callback. A threat at scale 2 shrinks to 1.4 and returns to 2. Reading it while an
            // older pulse was still running would make a half-shrunk size the new rest.
            const glm::vec3 s = t.localScale;
            tween::SequenceRef seq = tweens.Sequence();
            seq.Append(tween::LocalScale(t, s - 0.3f * s, 0.3f))
                .Append(tween::LocalScale(t, s, 0.3f))
                .SetLoops(-1)
                .OnKill([&tweens, &t, s] { tweens.Play(tween::LocalScale(t, s, 0.0f)); });
            sequences.push_back(seq);
        }
    }
}

// The flag in EventManager lets one flash run at a time; a call made meanwhile ends without
// touching the group.
routine::Routine AnimateTunnelManager::Flash() {
    if (EventManager::flashIsActive || !gameOverFlash) co_return;
    EventManager::flashIsActive = true;
    ui::Group* group = gameOverFlash;
    while (group->alpha < 1.0f) {
        // Steps scale with frame time: full alpha takes about 0.03 s, the fade below about 0.8 s.
        // At 60 frames per second that is 0.56 a frame, so two frames up, then about 48 down.
        group->alpha = ui::Group::Clamped(group->alpha + engine().clock.deltaTime() / 0.03f);
        co_await routine::NextFrame{};
    }
    while (group->alpha > 0.0f) {
        group->alpha = ui::Group::Clamped(group->alpha - engine().clock.deltaTime() / 0.8f);
        co_await routine::NextFrame{};
    }
    EventManager::flashIsActive = false;
}
