// SequenceRef: appends steps to a playing sequence and sets its options, by chained calls.
//
// Made by Manager::Sequence(). A small value: keep it (or its handle()) to kill the sequence
// later. Once the sequence has ended every call does nothing, also when its slot has gone to a
// newer sequence. Steps may be appended while the sequence plays; they join the end of the pass.
//   Append(tween)          the tween plays when the step before it has ended
//   AppendInterval(s)      waits s seconds
//   AppendCallback(fn)     calls fn (every pass), taking no time
//   SetLoops(n)            passes to play, -1 for ever; each pass starts again from the first step
//   SetUnscaled()          real frame time instead of game time
//   SetRecyclable()        the manager keeps its storage for a later sequence once it has ended
//   SetOwner(b)            KillAll(b) ends it; it ends silently when b is destroyed
//   OnComplete(fn)         after the last pass, or on Kill(h, true)
//   OnKill(fn)             at every end but a silent one, after the steps' own on-kill
// Kill(h, true) plays out the rest of the current pass at once: its tweens land on their end
// values and its callbacks run, in order.
#pragma once

#include <functional>

#include "platform/tween/Handle.h"

namespace scene {
class Behaviour;
}

namespace tween {

class Manager;
class Tween;
struct Slot;

class SequenceRef {
  public:
    SequenceRef() = default;

    // A tween that loops for ever would hold the sequence on it for good: it plays once.
    SequenceRef& Append(Tween tween);
    SequenceRef& AppendInterval(float seconds);
    SequenceRef& AppendCallback(std::function<void()> callback);
    SequenceRef& SetLoops(int loops);
    SequenceRef& SetUnscaled(bool unscaled = true);
    SequenceRef& SetRecyclable(bool recyclable = true);
    SequenceRef& SetOwner(const scene::Behaviour& owner);
    SequenceRef& OnComplete(std::function<void()> callback);
    SequenceRef& OnKill(std::function<void()> callback);

    Handle handle() const { return handle_; }
    operator Handle() const { return handle_; }

  private:
    friend class Manager;
    SequenceRef(Manager& manager, Handle handle) : manager_(&manager), handle_(handle) {}
    // The sequence's slot while it plays, else nullptr.
    Slot* Live() const;

    Manager* manager_ = nullptr;
    Handle handle_;
};

}  // namespace tween
