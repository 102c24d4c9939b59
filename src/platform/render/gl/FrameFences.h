// FrameFences: keeps the CPU at most a few frames ahead of the GPU.
//
// A GL driver queues what it is given and returns at once; nothing stops a host that draws as
// fast as it can (a screenshot job, a window without vsync, a software driver that falls behind)
// from queueing frame after frame, each holding its command buffers and uploads, until memory
// runs out. The host calls Submitted() after each frame's swap, which puts a fence behind the
// frame, and WaitForRoom() before it starts the next one, which waits until fewer than
// maxInFlight frames are still unfinished (with 2: the frame before last is done before a new
// one is drawn, so one frame may be drawn while the last is shown).
// A fence the driver cannot wait on, or that takes longer than a few seconds, is dropped with one
// warning: a stuck driver slows the game down, it never hangs it here.
// Needs the context current for every call and for the destructor; allocates nothing after the
// first frames. In the browser both calls do nothing: the browser paces the page's frames, and
// WebGL cannot wait on a fence.
#pragma once

#include <string>
#include <vector>

namespace gl {

class FrameFences {
  public:
    explicit FrameFences(int maxInFlight = 2);
    ~FrameFences();
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    void Submitted();
    void WaitForRoom();

    // Frames submitted whose fence has not been waited for yet.
    int queued() const { return static_cast<int>(fences_.size()); }
    int maxInFlight() const { return maxInFlight_; }

  private:
    void WaitOldest();

    int maxInFlight_;
    std::vector<void*> fences_;                    // GLsync, oldest first
    [[maybe_unused]] bool warnedNoFence_ = false;  // (the browser's build waits on nothing)
    [[maybe_unused]] bool warnedSlow_ = false;
};

}  // namespace gl
