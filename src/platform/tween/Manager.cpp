// Manager: the slots, the frame's advance, the ends and the callbacks.
#include "platform/tween/Manager.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/tween/Slot.h"
#include "platform/tween/Tween.h"

namespace tween {

namespace {

constexpr uint32_t blockBits = 8;
// Slots live in blocks of 256 that stay put when blocks_ grows, so a Slot& held across a callback
// survives new tweens being played. Index 600 is block 2, position 88.
constexpr uint32_t blockSize = 1u << blockBits;

// Takes the callback by value, so it lives here while it runs even if the slot it came from is
// emptied or reused meanwhile.
void Call(std::function<void()> callback) {
    if (callback) callback();
}

}  // namespace

Manager::Manager() = default;
Manager::~Manager() = default;

Slot& Manager::At(uint32_t index) const {
    return blocks_[index >> blockBits][index & (blockSize - 1)];
}

// Sequences look first in recycled_, whose slots kept the storage of their steps, and tweens look
// first in free_. Each falls back on the other's list before a new slot is made.
uint32_t Manager::Acquire(bool forSequence) {
    auto take = [](std::vector<uint32_t>& list) {
        const uint32_t i = list.back();
        list.pop_back();
        return i;
    };
    uint32_t index;
    if (forSequence && !recycled_.empty())
        index = take(recycled_);
    else if (!free_.empty())
        index = take(free_);
    else if (!recycled_.empty())
        index = take(recycled_);
    else {
        // The count is a multiple of 256 only when there is no block yet or the last one is full.
        if (slotCount_ % blockSize == 0) blocks_.push_back(std::make_unique<Slot[]>(blockSize));
        index = slotCount_++;
    }
    Slot& s = At(index);
    s.state = Slot::State::Live;
    s.isSequence = forSequence;
    order_.push_back(index);
    ++live_;
    return index;
}

Handle Manager::Play(Tween tween) {
    const uint32_t index = Acquire(false);
    Slot& s = At(index);
    s.unscaled = tween.unscaled_;
    s.owner = tween.owner_;
    s.runner = Runner(std::move(tween));
    ForEachKey(s, [&](const void* key) { Track(key, index); });
    // Taken before the tween can end: End moves the generation on, so a tween with no duration and
    // no delay returns a handle that is already inactive, its callbacks having run inside Play.
    const Handle handle{index, s.generation};
    if (s.runner.tween.duration_ <= 0.0f && s.runner.tween.delay_ <= 0.0f) {
        float dt = 0.0f;
        s.runner.Advance(dt);
        End(index, Ending::Completed);
    }
    return handle;
}

SequenceRef Manager::Sequence() {
    const uint32_t index = Acquire(true);
    Slot& s = At(index);
    s.unscaled = false;
    s.recyclable = false;
    s.owner = nullptr;
    s.current = 0;
    s.loops = 1;
    s.loopsDone = 0;
    s.passLength = 0.0f;
    return SequenceRef(*this, Handle{index, s.generation});
}

bool Manager::IsActive(Handle handle) const {
    // The range test comes first because At does not check its index and would read past blocks_.
    return handle.index < slotCount_ && At(handle.index).generation == handle.generation &&
           At(handle.index).state == Slot::State::Live;
}

Slot* Manager::LiveSequence(Handle handle) {
    if (!IsActive(handle)) return nullptr;
    Slot& s = At(handle.index);
    return s.isSequence ? &s : nullptr;
}

// With `complete`, whatever is left is brought to its end before the slot ends as Completed;
// without it, the target stays where it is and only the kill callbacks run.
void Manager::Kill(Handle handle, bool complete) {
    if (!IsActive(handle)) return;
    Slot& s = At(handle.index);
    if (!complete) {
        End(handle.index, Ending::Killed);
        return;
    }
    const uint32_t generation = s.generation;
    if (s.isSequence)
        FinishSequence(s);
    else
        s.runner.Finish();
    // A step's callback may have ended the sequence already, by a kill of its own.
    if (s.generation == generation) End(handle.index, Ending::Completed);
}

// Plays out the rest of the current pass at once: tweens jump to their end, callbacks run in
// order, intervals are skipped. Loops still to come are not played.
void Manager::FinishSequence(Slot& s) {
    const uint32_t generation = s.generation;
    // By index: a callback may append to this very sequence.
    while (s.current < s.steps.size()) {
        Slot::Step& step = s.steps[s.current++];
        if (step.kind == Slot::Step::Kind::Tween) {
            step.runner.Finish();
            Call(step.runner.tween.onComplete_);
        } else if (step.kind == Slot::Step::Kind::Callback) {
            Call(step.callback);
        }
        if (s.generation != generation) return;
    }
}

int Manager::KillAll(const scene::Behaviour& owner, bool complete) {
    int killed = 0;
    // Counted before the first kill, so tweens that the callbacks play for the same owner are left
    // running.
    const size_t n = order_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t index = order_[k];
        const Slot& s = At(index);
        if (s.state != Slot::State::Live || s.owner != &owner) continue;
        Kill(Handle{index, s.generation}, complete);
        ++killed;
    }
    return killed;
}

// The slot is marked ended and its generation moved on before any callback runs, so a callback
// that kills the same handle does nothing. The slot stays in order_ and off the free lists until
// Tidy releases it.
void Manager::End(uint32_t index, Ending how) {
    Slot& s = At(index);
    s.state = Slot::State::Ended;
    ++ended_;
    // Generation 0 is reserved for handles that name nothing, so the wrap from 4294967295 goes to
    // 1.
    if (++s.generation == 0) s.generation = 1;
    --live_;
    if (how == Ending::Silent) return;
    if (!s.isSequence) {
        if (how == Ending::Completed) Call(std::move(s.runner.tween.onComplete_));
        Call(std::move(s.runner.tween.onKill_));
        return;
    }
    if (how == Ending::Completed) Call(std::move(s.onComplete));
    // Every step's kill callback runs, including those of steps the sequence never reached, and
    // the sequence's own comes last.
    for (size_t i = 0; i < s.steps.size(); ++i)
        Call(std::move(s.steps[i].runner.tween.onKill_));
    Call(std::move(s.onKill));
}

void Manager::Advance(float deltaTime, float unscaledDeltaTime) {
    // A nested call would move every tween twice in one frame, and its Tidy would compact order_
    // under the loop below.
    if (advancing_) {
        logging::Error("tween: Advance called from inside a tween callback; ignored");
        return;
    }
    advancing_ = true;
    deltaTime = std::max(deltaTime, 0.0f);
    unscaledDeltaTime = std::max(unscaledDeltaTime, 0.0f);
    // Slots played from callbacks join the end of order_ and wait for the next frame.
    const size_t n = order_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t index = order_[k];
        Slot& s = At(index);
        // A callback earlier in this frame may have ended this slot; it is still listed until
        // Tidy.
        if (s.state != Slot::State::Live) continue;
        float dt = s.unscaled ? unscaledDeltaTime : deltaTime;
        if (s.isSequence) {
            // Most frames of a sequence only move the tween it is playing.
            if (s.current < s.steps.size() && s.steps[s.current].kind == Slot::Step::Kind::Tween &&
                s.steps[s.current].runner.GoOn(dt))
                continue;
            AdvanceSequence(index, dt);
        } else if (s.runner.Advance(dt)) {
            End(index, Ending::Completed);
        }
    }
    advancing_ = false;
    Tidy();
}

// Runs as many steps as the frame's time covers, and returns when a step needs more time, the
// sequence ends or a pass without length has gone round. A sequence with no steps and one loop
// completes on its first advance.
void Manager::AdvanceSequence(uint32_t index, float dt) {
    Slot& s = At(index);
    const uint32_t generation = s.generation;
    for (;;) {
        if (s.current == s.steps.size()) {
            // With loops at 0 or below the count is never looked at, and the sequence repeats
            // until it is killed. With 3, it ends when the third pass is done.
            if (s.loops > 0 && ++s.loopsDone >= s.loops) {
                End(index, Ending::Completed);
                return;
            }
            for (Slot::Step& step : s.steps) {
                step.runner.Rewind();
                step.elapsed = 0.0f;
            }
            s.current = 0;
            // A pass that takes no time would go round for ever: it plays once a frame.
            if (s.passLength <= 0.0f) return;
        }
        Slot::Step& step = s.steps[s.current];
        switch (step.kind) {
            case Slot::Step::Kind::Interval:
                step.elapsed += dt;
                if (step.elapsed < step.length) return;
                // Time beyond the interval goes to the next step: at 0.45 of 0.5, a frame of 0.1
                // leaves 0.05 to pass on.
                dt = step.elapsed - step.length;
                ++s.current;
                break;
            case Slot::Step::Kind::Callback:
                // Moved on before the call, so a callback that kills this sequence with `complete`
                // does not run this step again. Call gets a copy, which leaves the step its
                // callback for the next loop.
                ++s.current;
                Call(step.callback);
                break;
            case Slot::Step::Kind::Tween:
                if (!step.runner.Advance(dt)) return;
                ++s.current;
                Call(step.runner.tween.onComplete_);
                break;
        }
        // `step` is not touched again: a callback may have appended to the steps and moved them.
        if (s.generation != generation) return;
    }
}

void Manager::Tidy() {
    // Most frames end nothing: then there is nothing to take out.
    if (ended_ == 0) return;
    ended_ = 0;
    size_t kept = 0;
    // Compacts in place and keeps the playing order; `kept` never passes the entry being read, so
    // nothing unread is overwritten.
    for (const uint32_t index : order_) {
        if (At(index).state == Slot::State::Live)
            order_[kept++] = index;
        else
            Release(index);
    }
    order_.resize(kept);
}

void Manager::Release(uint32_t index) {
    Slot& s = At(index);
    // Must come before the owner, runner and steps are cleared, since the keys to remove are read
    // from them.
    ForEachKey(s, [&](const void* key) { Untrack(key, index); });
    s.state = Slot::State::Free;
    s.owner = nullptr;
    s.runner = Runner();
    s.onComplete = nullptr;
    s.onKill = nullptr;
    if (s.isSequence && s.recyclable) {
        s.steps.clear();
        recycled_.push_back(index);
        return;
    }
    // Swapping with an empty vector gives the steps' memory back, which clear() would not; the
    // recycled branch above keeps it on purpose.
    std::vector<Slot::Step>().swap(s.steps);
    free_.push_back(index);
}

template <class Fn>
void Manager::ForEachKey(const Property& p, Fn&& fn) {
    if (p.object()) fn(p.object());
    if (p.behaviour()) fn(p.behaviour());
}

template <class Fn>
void Manager::ForEachKey(const Slot& s, Fn&& fn) {
    if (s.owner) fn(s.owner);
    if (!s.isSequence) {
        ForEachKey(s.runner.tween.property_, fn);
        return;
    }
    for (const Slot::Step& step : s.steps)
        if (step.kind == Slot::Step::Kind::Tween) ForEachKey(step.runner.tween.property_, fn);
}

void Manager::TrackTargets(const Property& property, uint32_t index) {
    ForEachKey(property, [&](const void* key) { Track(key, index); });
}

void Manager::Track(const void* key, uint32_t index) {
    byKey_.emplace(key, index);
}

// Takes out one entry per call, because a slot can be listed several times under one key, for
// instance when two steps of a sequence move the same object.
void Manager::Untrack(const void* key, uint32_t index) {
    auto [first, last] = byKey_.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second == index) {
            byKey_.erase(it);
            return;
        }
}

void Manager::KillKeyed(const void* key) {
    auto [first, last] = byKey_.equal_range(key);
    // A silent end runs no callbacks and leaves byKey_ alone until Release, so the range stays
    // valid during the loop. The state test keeps a slot listed twice under this key from being
    // ended twice.
    for (auto it = first; it != last; ++it)
        if (At(it->second).state == Slot::State::Live) End(it->second, Ending::Silent);
}

void Manager::KillTargetsOf(const scene::SceneObject& object) {
    KillKeyed(&object);
}

void Manager::KillTargetsOf(const scene::Behaviour& behaviour) {
    KillKeyed(&behaviour);
}

}  // namespace tween
