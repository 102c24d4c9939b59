// FrameFences: a fence behind each frame, and a wait on the oldest when too many are queued.
#include "platform/render/gl/FrameFences.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace gl {

FrameFences::FrameFences(int maxInFlight) : maxInFlight_(std::max(1, maxInFlight)) {
    fences_.reserve(static_cast<size_t>(maxInFlight_) + 1);
}

FrameFences::~FrameFences() {
    for (void* fence : fences_)
        glDeleteSync(static_cast<GLsync>(fence));
}

#ifdef __EMSCRIPTEN__

// In the browser the page's frames are paced by the browser itself (one per display refresh),
// and WebGL may not block on a fence: there is nothing to hold back.
void FrameFences::Submitted() {}
void FrameFences::WaitForRoom() {}
void FrameFences::WaitOldest() {}

#else

namespace {
// Waited for in slices, so that a slow frame is not taken for a stuck driver.
constexpr GLuint64 kSliceNanoseconds = 100'000'000;  // 0.1 s
constexpr int kSlicesBeforeGivingUp = 50;            // 5 s
}  // namespace

void FrameFences::Submitted() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        // Without a fence there is nothing to wait on: finish the frame here instead.
        if (!warnedNoFence_)
            logging::Warning("gl: cannot make a fence; every frame is finished in turn");
        warnedNoFence_ = true;
        glFinish();
        return;
    }
    // The fence must reach the driver, or a wait from this thread could wait on nothing.
    glFlush();
    fences_.push_back(fence);
}

void FrameFences::WaitForRoom() {
    while (static_cast<int>(fences_.size()) >= maxInFlight_)
        WaitOldest();
}

void FrameFences::WaitOldest() {
    GLsync fence = static_cast<GLsync>(fences_.front());
    fences_.erase(fences_.begin());
    for (int slice = 0; slice < kSlicesBeforeGivingUp; ++slice) {
        const GLenum status = glClientWaitSync(fence, 0, kSliceNanoseconds);
        if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) {
            glDeleteSync(fence);
            return;
        }
        if (status == GL_WAIT_FAILED) break;
    }
    if (!warnedSlow_)
        logging::Warning("gl: a frame did not finish in 5 s; drawing on without waiting for it");
    warnedSlow_ = true;
    glDeleteSync(fence);
}

#endif

}  // namespace gl
