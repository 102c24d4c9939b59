// Manager: plays tweens and sequences, and owns each one from Play until it ends.
//
// Who calls what, and when:
//   Play, Sequence, IsActive, Kill, KillAll   game code, at any time, callbacks included
//   Advance          the engine's Frame(), phase 6, once a frame
//   KillTargetsOf    the scene, as it destroys an object (phase 7) or a behaviour
//
// Promises:
// - Advance moves every playing tween and sequence in the order they were played, each by
//   deltaTime (game time) or, if marked unscaled, by unscaledDeltaTime. Nothing keeps two tweens
//   off one property: all of them write it every frame, in that order, so the last played wins.
// - A tween starts at its first Advance once its delay is over: it reads its start value then and
//   that frame's remaining time already counts (played before phase 6, a 0.5 s tween lands after
//   exactly 30 frames of 1/60 s). Played from inside Advance (from a callback), it first moves in
//   the next frame. A tween of duration 0 and no delay lands inside Play: its on-complete and
//   on-kill have run when Play returns.
// - Every tween and sequence ends exactly once, in one of four ways:
//     completes        after its last loop: on-complete, then on-kill
//     Kill(h)          stays where it is: on-kill
//     Kill(h, true)    lands on its end value first: on-complete, then on-kill
//     silently         KillTargetsOf: no callback and no write
//   From the moment it ends its handle is no longer active, also inside its own callbacks.
// - Callbacks may play, kill and edit any tween or sequence, their own included. Calling Advance
//   from a callback is refused (and logged).
// - Sequences (see SequenceRef.h) play their steps one after another; time left over when a
//   step ends goes on to the next one, so a looping sequence keeps in step with the clock. Each
//   tween in a sequence reads its start value when the sequence first reaches it; later passes
//   start it again from that same value, so every pass plays exactly like the first (when the
//   last step does not end where the first began, the next pass jumps back; a first step of
//   duration 0 to the start value makes this explicit). A tween appended to a sequence plays on
//   the sequence's clock: its own unscaled flag and owner are not used.
// - Targets: a transform, group, graphic or camera must live until its tween ends or until the
//   scene destroys it (then KillTargetsOf drops the tween silently, and with it any sequence
//   that holds it). A material is held by the tween and lives at least as long.
// - Storage: slots are reused once what they held has ended, at the end of the next Advance. A
//   recyclable sequence keeps its step storage for the next sequence; others free it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/tween/Handle.h"
#include "platform/tween/SequenceRef.h"

namespace scene {
class SceneObject;
class Behaviour;
}  // namespace scene

namespace tween {

class Property;
class Tween;
struct Slot;

class Manager {
  public:
    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Starts a tween; it first moves in the next Advance (see above for duration 0).
    Handle Play(Tween tween);
    // Starts an empty sequence; append to it through the returned reference. It first moves in
    // the next Advance; a sequence still empty then completes at once.
    SequenceRef Sequence();

    bool IsActive(Handle handle) const;
    // Ends a playing tween or sequence (see above); does nothing for a handle no longer active.
    void Kill(Handle handle, bool complete = false);
    // Kills every playing tween and sequence whose owner is this behaviour, in the order they were
    // played; returns how many. Ones that the callbacks start are left to play.
    int KillAll(const scene::Behaviour& owner, bool complete = false);
    // Tweens and sequences playing or waiting to start.
    int activeCount() const { return live_; }

    void Advance(float deltaTime, float unscaledDeltaTime);

    // Ends silently every tween that moves something of this object, and every sequence that
    // holds one.
    void KillTargetsOf(const scene::SceneObject& object);
    // The same for a destroyed behaviour: tweens that move it (a group, graphic or camera), and
    // every tween and sequence it owns, whose callbacks would reach a behaviour that is gone.
    void KillTargetsOf(const scene::Behaviour& behaviour);

  private:
    friend class SequenceRef;
    enum class Ending { Completed, Killed, Silent };

    Slot& At(uint32_t index) const;
    uint32_t Acquire(bool forSequence);
    Slot* LiveSequence(Handle handle);
    void AdvanceSequence(uint32_t index, float dt);
    void FinishSequence(Slot& slot);
    void End(uint32_t index, Ending how);
    void Tidy();
    void Release(uint32_t index);
    void KillKeyed(const void* key);
    // Keys name the objects and behaviours a slot depends on, so that destroying one finds its
    // tweens without a search of them all. What is tracked is always what ForEachKey lists.
    template <class Fn>
    static void ForEachKey(const Property& property, Fn&& fn);
    template <class Fn>
    static void ForEachKey(const Slot& slot, Fn&& fn);
    void TrackTargets(const Property& property, uint32_t index);
    void Track(const void* key, uint32_t index);
    void Untrack(const void* key, uint32_t index);

    // Slots live in fixed blocks, so a reference to one stays good while callbacks add more.
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> order_;     // live and just-ended slots, in the order they were played
    std::vector<uint32_t> free_;      // free slots
    std::vector<uint32_t> recycled_;  // free slots that kept a recyclable sequence's storage
    std::unordered_multimap<const void*, uint32_t> byKey_;
    int live_ = 0;
    bool advancing_ = false;
    uint32_t ended_ = 0;  // slots ended since the last tidy
};

}  // namespace tween
