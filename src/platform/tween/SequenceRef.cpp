// SequenceRef: building a sequence in its slot, with the checks on what is appended.
#include "platform/tween/SequenceRef.h"

#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/tween/Manager.h"
#include "platform/tween/Slot.h"
#include "platform/tween/Tween.h"

namespace tween {

// Edits a sequence in place in the manager's slot. Each chained call looks the slot up again
// through Live, because a callback or a frame may have ended the sequence since the last call.
// Timed steps also add to the slot's passLength, and tween targets and the owner are registered
// with the manager under the slot's index, so steps, length and keys must change together.
Slot* SequenceRef::Live() const {
    return manager_ ? manager_->LiveSequence(handle_) : nullptr;
}

SequenceRef& SequenceRef::Append(Tween tween) {
    Slot* s = Live();
    if (!s) return *this;
    // Runner reports an end only for a positive loop count, so the next step would never be
    // reached.
    if (tween.loops_ < 0) {
        logging::Error(
            "tween: Sequence Append of a tween that loops for ever; in a sequence it plays once");
        tween.loops_ = 1;
    }
    // Growing the vector may move its steps, so no reference to a step may be kept across another
    // append.
    Slot::Step& step = s->steps.emplace_back();
    step.kind = Slot::Step::Kind::Tween;
    step.runner = Runner(std::move(tween));
    // The length covers the delay once and every loop: a delay of 0.5, a duration of 1 and 3 loops
    // add 3.5.
    s->passLength += step.runner.Length();
    // Reads the property from the step, since the parameter has been moved from.
    manager_->TrackTargets(step.runner.tween.property_, handle_.index);
    return *this;
}

SequenceRef& SequenceRef::AppendInterval(float seconds) {
    Slot* s = Live();
    if (!s) return *this;
    // Written as a negation so that NaN, which fails every comparison, is caught too.
    if (!(seconds >= 0.0f && std::isfinite(seconds))) {
        logging::Error("tween: Sequence AppendInterval(" + std::to_string(seconds) +
                       ") is not a time of 0 or more; using 0");
        seconds = 0.0f;
    }
    Slot::Step& step = s->steps.emplace_back();
    step.kind = Slot::Step::Kind::Interval;
    step.length = seconds;
    s->passLength += seconds;
    return *this;
}

SequenceRef& SequenceRef::AppendCallback(std::function<void()> callback) {
    Slot* s = Live();
    if (!s) return *this;
    Slot::Step& step = s->steps.emplace_back();
    step.kind = Slot::Step::Kind::Callback;
    step.callback = std::move(callback);
    return *this;
}

SequenceRef& SequenceRef::SetLoops(int loops) {
    Slot* s = Live();
    if (!s) return *this;
    if (loops == 0 || loops < -1) {
        logging::Error("tween: Sequence SetLoops(" + std::to_string(loops) +
                       ") is not a loop count (1 or more, or -1 for ever); using 1");
        loops = 1;
    }
    s->loops = loops;
    return *this;
}

SequenceRef& SequenceRef::SetUnscaled(bool unscaled) {
    if (Slot* s = Live()) s->unscaled = unscaled;
    return *this;
}

SequenceRef& SequenceRef::SetRecyclable(bool recyclable) {
    if (Slot* s = Live()) s->recyclable = recyclable;
    return *this;
}

SequenceRef& SequenceRef::SetOwner(const scene::Behaviour& owner) {
    Slot* s = Live();
    if (!s) return *this;
    // Without this, destroying the former owner could still find and end this sequence.
    if (s->owner) manager_->Untrack(s->owner, handle_.index);
    s->owner = &owner;
    manager_->Track(&owner, handle_.index);
    return *this;
}

// Holds one callback, so a second call replaces the first.
SequenceRef& SequenceRef::OnComplete(std::function<void()> callback) {
    if (Slot* s = Live()) s->onComplete = std::move(callback);
    return *this;
}

SequenceRef& SequenceRef::OnKill(std::function<void()> callback) {
    if (Slot* s = Live()) s->onKill = std::move(callback);
    return *this;
}

}  // namespace tween
