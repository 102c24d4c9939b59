// FrameFencesTest: on a real context, a frame waits until the frames before it are few enough;
// what is finished is read from fences of the test's own, never from FrameFences.
#include "platform/render/gl/FrameFences.h"

#include <epoxy/gl.h>

#include <vector>

#include <gtest/gtest.h>

#include "GlContext.h"

namespace {

using gltest::GlContext;

class FrameFencesTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (!GlContext::Get()) GTEST_SKIP() << GlContext::why();
    }
    void TearDown() override {
        for (GLsync mark : marks_)
            glDeleteSync(mark);
    }

    // Enough work that a software driver is still busy with it when the call returns.
    static void DrawHeavyFrame(int frame) {
        glViewport(0, 0, GlContext::kWidth, GlContext::kHeight);
        for (int i = 0; i < 40; ++i) {
            const float shade = static_cast<float>((frame * 40 + i) % 97) / 96.0f;
            glClearColor(shade, 1.0f - shade, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }

    static bool Finished(GLsync mark) {
        GLint status = 0;
        glGetSynciv(mark, GL_SYNC_STATUS, 1, nullptr, &status);
        return status == GL_SIGNALED;
    }

    std::vector<GLsync> marks_;  // one after each frame's commands, before Submitted's fence
};

TEST_P(FrameFencesTest, ANewFrameStartsOnlyWhenTheFramesBeforeItAreFewEnough) {
    const int allowed = GetParam();
    gl::FrameFences fences(allowed);
    for (int frame = 0; frame < 12; ++frame) {
        fences.WaitForRoom();
        // Every frame at least `allowed` frames back is done on the GPU.
        for (int done = 0; done <= frame - allowed; ++done)
            EXPECT_TRUE(Finished(marks_[static_cast<size_t>(done)]))
                << "frame " << done << " still runs when frame " << frame << " starts";
        EXPECT_LT(fences.queued(), allowed);
        DrawHeavyFrame(frame);
        marks_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        fences.Submitted();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(InFlight, FrameFencesTest, ::testing::Values(1, 2, 3));

}  // namespace
