// Routine: the coroutine plumbing (handing over between nested routines) and the scheduler.
#include "platform/routine/Routine.h"

#include <algorithm>
#include <exception>

namespace routine {

// Sums of 1/60 s frames fall a hair short of round times; 0.5 s should take exactly 30 frames.
constexpr double kTimeSlack = 1e-7;

// One started routine: the top coroutine frame it owns and what it is waiting for.
struct Root {
    uint64_t id = 0;
    const void* owner = nullptr;
    Scheduler* scheduler = nullptr;
    Routine top;
    std::coroutine_handle<> resumeAt;  // the innermost suspended frame
    std::coroutine_handle<> handOver;  // the frame to run next, named by the one suspending
    Promise::Wait kind = Promise::Wait::NextFrame;
    double until = 0.0;
    std::function<bool()> condition;
    uint64_t other = 0;
    int64_t sinceFrame = 0;
    uint64_t waitOrder = 0;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

// A frame that hands over to another (a routine starting the one it awaits, an awaited routine
// ending) names it in its root's handOver and suspends; RunStep resumes it next. This is
// symmetric transfer done by hand: the awaiters never resume a frame themselves, so a frame is
// never destroyed while one of its own calls is still on the stack, and the compiler needs no
// tail calls for it (WebAssembly has them only in the newest browsers).
void Promise::FinalAwaiter::await_suspend(Routine::handle_type h) noexcept {
    Promise& p = h.promise();
    if (p.continuation)
        p.root->handOver = p.continuation;
    else if (p.root)
        p.root->finished = true;
}

void Promise::unhandled_exception() {
    std::terminate();
}

void Promise::WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    Root& r = *self->root;
    r.resumeAt = h;
    r.kind = kind;
    r.condition = std::move(condition);
    r.other = other;
    r.sinceFrame = r.scheduler->frame_();
    r.until = r.scheduler->gameTime_() + static_cast<double>(seconds);
    r.waitOrder = ++r.scheduler->nextWaitOrder_;
}

void Promise::ChildAwaiter::await_suspend(Routine::handle_type h) {
    Promise& c = child.handle_.promise();
    c.root = parent->root;
    c.continuation = h;
    parent->root->handOver = child.handle_;
}

Scheduler::Scheduler(std::function<int64_t()> frame, std::function<double()> gameTime)
    : frame_(std::move(frame)), gameTime_(std::move(gameTime)) {}

Scheduler::~Scheduler() {
    for (Root* r : roots_)
        delete r;
}

Handle Scheduler::Start(const void* owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto* root = new Root;
    root->id = nextId_++;
    root->owner = owner;
    root->scheduler = this;
    root->resumeAt = routine.handle_;
    routine.handle_.promise().root = root;
    root->top = std::move(routine);
    roots_.push_back(root);
    const Handle handle{root->id};
    ++depth_;
    RunStep(*root);
    --depth_;
    Reap();
    return handle;
}

void Scheduler::RunStep(Root& root) {
    std::coroutine_handle<> h = std::exchange(root.resumeAt, {});
    root.running = true;
    while (h) {
        h.resume();
        h = std::exchange(root.handOver, {});
    }
    root.running = false;
    if (root.stopped && !root.finished) {
        root.finished = true;
        root.top.Reset();
    }
}

Root* Scheduler::Find(uint64_t id) const {
    for (Root* r : roots_)
        if (r->id == id) return r;
    return nullptr;
}

void Scheduler::Stop(Handle handle) {
    Root* r = handle ? Find(handle.id) : nullptr;
    if (!r || r->finished || r->stopped) return;
    r->stopped = true;
    if (!r->running) {
        r->finished = true;
        r->top.Reset();
    }
    Reap();
}

void Scheduler::StopAll(const void* owner) {
    for (size_t i = 0; i < roots_.size(); ++i) {
        Root* r = roots_[i];
        if (r->owner != owner || r->finished || r->stopped) continue;
        r->stopped = true;
        if (!r->running) {
            r->finished = true;
            r->top.Reset();
        }
    }
    Reap();
}

bool Scheduler::IsRunning(Handle handle) const {
    const Root* r = handle ? Find(handle.id) : nullptr;
    return r && !r->finished && !r->stopped;
}

int Scheduler::runningCount() const {
    return static_cast<int>(
        std::count_if(roots_.begin(), roots_.end(), [](Root* r) { return !r->finished; }));
}

void Scheduler::Resume() {
    const int64_t frame = frame_();
    ++depth_;
    // Kept from frame to frame, so a frame with routines running allocates nothing.
    std::vector<Root*>& due = due_;
    due.clear();
    for (Root* r : roots_)
        if (!r->finished && r->resumeAt && r->sinceFrame < frame) due.push_back(r);
    // Next-frame waits first, then the rest; each group in the order its waits began.
    // Wait orders are unique, so a plain sort is already a total, repeatable order (and, unlike
    // stable_sort, takes no buffer from the heap).
    std::sort(due.begin(), due.end(), [](const Root* a, const Root* b) {
        const bool an = a->kind == Promise::Wait::NextFrame,
                   bn = b->kind == Promise::Wait::NextFrame;
        if (an != bn) return an;
        return a->waitOrder < b->waitOrder;
    });
    for (Root* r : due) {
        // An earlier step this phase may have stopped it or made it wait anew.
        if (r->finished || !r->resumeAt || r->sinceFrame >= frame) continue;
        bool ready = false;
        switch (r->kind) {
            case Promise::Wait::NextFrame:
                ready = true;
                break;
            case Promise::Wait::Seconds:
                ready = gameTime_() >= r->until - kTimeSlack;
                break;
            case Promise::Wait::Condition:
                ready = r->condition && r->condition();
                break;
            case Promise::Wait::Routine:
                ready = !IsRunning(Handle{r->other});
                break;
        }
        if (ready) RunStep(*r);
    }
    --depth_;
    Reap();
}

void Scheduler::Reap() {
    if (depth_ > 0) return;
    auto end = std::remove_if(roots_.begin(), roots_.end(), [](Root* r) {
        if (!r->finished) return false;
        delete r;
        return true;
    });
    roots_.erase(end, roots_.end());
}

}  // namespace routine
