// Routine: timed routines as C++20 coroutines, and the Scheduler that resumes them.
//
//   routine::Routine Blink(ui::Group& g) {
//       g.alpha = 0;
//       co_await routine::Seconds{0.5f};   // game time: stands still while the time scale is 0
//       g.alpha = 1;
//       co_await routine::NextFrame{};
//       co_await Fade(g);                  // runs Fade to its end, then carries on
//   }
//   behaviour.StartRoutine(Blink(group));  // the first step (up to the first wait) runs here
//
// Promises:
// - A Routine does nothing until it is started (StartRoutine) or awaited by another routine; an
//   awaited routine starts at once, inside the co_await, and the caller resumes when it ends.
// - Every wait resumes at the earliest in the next frame's routine phase (frame phase 5), never
//   in the frame in which it began. In that phase next-frame waits resume first, then the others
//   (seconds of game time, another started routine, a condition), each group in the order in
//   which the waits began.
// - A started routine is owned by the behaviour that started it. It stops when it is stopped by
//   its handle, by StopAll of its owner, or when its owner is destroyed; a stopped routine's
//   frame (and any routine it was awaiting) is freed and never resumes. Stopping a routine from
//   inside itself takes effect as soon as it next suspends.
// - Awaiting a Handle waits until that started routine ends or is stopped.
// - Everything runs on the main thread; routines do not throw.
// - gcc 12 destroys a temporary awaited in place twice when it has a real destructor: an Until
//   whose condition captures a shared_ptr must be named first and moved in,
//   `routine::Until wait{...}; co_await std::move(wait);`, or capture a plain pointer.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace routine {

class Scheduler;
struct Root;

// Resume in the next frame.
struct NextFrame {};
// Resume once this many seconds of game time have passed.
struct Seconds {
    float seconds;
};
// Resume in the first frame in which the condition holds.
struct Until {
    std::function<bool()> condition;
};

// Names a started routine. Default-constructed, it names none.
struct Handle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Handle&) const = default;
};

struct Promise;

class Routine {
  public:
    using promise_type = Promise;
    using handle_type = std::coroutine_handle<Promise>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

  private:
    friend class Scheduler;
    friend struct Promise;
    explicit Routine(handle_type h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    handle_type handle_;
};

// The coroutine promise behind Routine; game code never names it.
struct Promise {
    Root* root = nullptr;                  // the started routine this frame runs under
    std::coroutine_handle<> continuation;  // who awaits us, if anyone

    Routine get_return_object() { return Routine(Routine::handle_type::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Routine::handle_type h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Waits, all built on one primitive: the scheduler checks a wait each frame.
    enum class Wait { NextFrame, Seconds, Condition, Routine };
    struct WaitAwaiter {
        Promise* self;
        Wait kind;
        float seconds = 0.0f;
        std::function<bool()> condition = {};
        uint64_t other = 0;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(NextFrame) { return {this, Wait::NextFrame}; }
    WaitAwaiter await_transform(Seconds s) { return {this, Wait::Seconds, s.seconds}; }
    WaitAwaiter await_transform(Until u) {
        return {this, Wait::Condition, 0.0f, std::move(u.condition)};
    }
    WaitAwaiter await_transform(Handle h) { return {this, Wait::Routine, 0.0f, {}, h.id}; }

    struct ChildAwaiter {
        Routine child;
        Promise* parent;
        bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
        void await_suspend(Routine::handle_type h);
        void await_resume() const noexcept {}
    };
    ChildAwaiter await_transform(Routine&& child) { return {std::move(child), this}; }
};

// Resumes the started routines. The engine calls Resume once a frame (phase 5); behaviours reach
// Start/Stop through Behaviour::StartRoutine and friends.
class Scheduler {
  public:
    // The clock the waits read: the frame number and the game time.
    Scheduler(std::function<int64_t()> frame, std::function<double()> gameTime);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts a routine owned by owner (any pointer; StopAll(owner) stops its routines). The first
    // step runs before this returns. A routine that ends within its first step gets a handle that
    // is already not running.
    Handle Start(const void* owner, Routine routine);
    void Stop(Handle handle);
    void StopAll(const void* owner);
    bool IsRunning(Handle handle) const;

    void Resume();

    int runningCount() const;

  private:
    friend struct Promise;

    Root* Find(uint64_t id) const;
    void RunStep(Root& root);
    void Reap();

    std::function<int64_t()> frame_;
    std::function<double()> gameTime_;
    std::vector<Root*> roots_;  // start order
    std::vector<Root*> due_;    // Resume's working list
    uint64_t nextId_ = 1;
    uint64_t nextWaitOrder_ = 0;
    int depth_ = 0;  // > 0 while resuming; roots are only freed at depth 0
};

}  // namespace routine
