// InGameViewportCameraTest: keys, wheel and mouse move and turn the viewer per frame, the
// left/right keys block the reset, the primary button replaces the keyboard's move, and the
// reset brings back the start pose.
#include "effects/InGameViewportCamera.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

// Feeds the input a test asks for in the next frame.
class NextFrameInput : public input::Source {
  public:
    std::function<void(input::Input&)> feed;
    void Pump(input::Input& in, double) override {
        if (feed) feed(in);
        feed = nullptr;
    }
};

// A viewer at (1, 2, 3) turned to face +x: its own +z is world +x, its own +x is world -z.
struct ViewerRig {
    platform::Engine engine{1};
    NextFrameInput source;
    scene::SceneObject* viewer;
    InGameViewportCamera* camera;
    const glm::vec3 start{1.0f, 2.0f, 3.0f};
    const glm::quat startRotation = scene::Euler({0.0f, 90.0f, 0.0f});

    ViewerRig() {
        engine.inputSource = &source;
        viewer = &engine.scene.Create("Viewer");
        viewer->transform().localPosition = start;
        viewer->transform().localRotation = startRotation;
        camera = &viewer->AddBehaviour<InGameViewportCamera>();
        engine.Frame(kFrame);  // started, no input
    }
    void Frame(std::function<void(input::Input&)> feed = nullptr, double seconds = kFrame) {
        source.feed = std::move(feed);
        engine.Frame(seconds);
    }
    glm::vec3 At() const { return viewer->transform().position(); }
    // A move given in the viewer's start axes, in world terms.
    glm::vec3 Own(const glm::vec3& local) const { return startRotation * local; }
};

TEST(InGameViewportCameraTest, StaysStillWithoutInput) {
    ViewerRig rig;
    rig.Frame();
    EXPECT_TRUE(Near(rig.At(), rig.start, 0.0f));
    EXPECT_TRUE(std::abs(glm::dot(rig.camera->viewRotation(), rig.startRotation)) > 0.99999f);
}

TEST(InGameViewportCameraTest, KeysAndWheelMoveAlongItsOwnAxesPerFrame) {
    const struct {
        std::vector<std::string> keys;
        float wheel;
        glm::vec3 move;  // own axes, per frame
    } cases[] = {
        {{"w"}, 0.0f, {0, 0, 0.2f}},         {{"s"}, 0.0f, {0, 0, -0.2f}},
        {{"w", "s"}, 0.0f, {0, 0, 0.2f}},  // forward wins
        {{"a"}, 0.0f, {-0.2f, 0, 0}},        {{"d"}, 0.0f, {0.2f, 0, 0}},
        {{"a", "d"}, 0.0f, {-0.2f, 0, 0}},  // left wins
        {{"w", "d"}, 0.0f, {0.2f, 0, 0.2f}}, {{}, 0.5f, {0, 0, 2.5f}},
        {{"s"}, -1.0f, {0, 0, -5.2f}},
    };
    for (const auto& c : cases) {
        std::string row;
        for (const auto& k : c.keys)
            row += k + " ";
        row += "wheel " + std::to_string(c.wheel);
        // The same per frame whatever the frame time.
        for (double seconds : {1.0 / 60.0, 0.1}) {
            ViewerRig rig;
            rig.Frame(
                [&](input::Input& in) {
                    for (const auto& k : c.keys)
                        in.PressKey(k);
                    if (c.wheel != 0.0f) in.Scroll(c.wheel);
                },
                seconds);
            EXPECT_TRUE(Near(rig.At(), rig.start + rig.Own(c.move))) << row;
            // Keys stay held; the wheel was one frame's.
            rig.Frame(nullptr, seconds);
            const glm::vec3 held =
                c.keys.empty() ? glm::vec3(0) : c.move - glm::vec3(0, 0, c.wheel * 5.0f);
            EXPECT_TRUE(Near(rig.At(), rig.start + rig.Own(c.move + held))) << row << ", held";
        }
    }
}

TEST(InGameViewportCameraTest, ThePrimaryButtonPansByTheMouseAndDropsKeysAndWheel) {
    ViewerRig rig;
    rig.Frame([](input::Input& in) { in.MoveMouse({100.0f, 100.0f}); });
    const glm::vec3 before = rig.At();
    rig.Frame([](input::Input& in) {
        in.PressKey("w");
        in.PressKey("d");
        in.Scroll(2.0f);
        in.PressMouse(0);
        in.MoveMouse({200.0f, 60.0f});  // 100 and -40 pixels: Mouse X 10, Mouse Y -4
    });
    EXPECT_TRUE(Near(rig.At(), before + rig.Own({-2.0f, 0.8f, 0.0f})));
    // Still held, no mouse motion: a pan of nothing, the keys still count for nothing.
    rig.Frame();
    EXPECT_TRUE(Near(rig.At(), before + rig.Own({-2.0f, 0.8f, 0.0f})));
}

TEST(InGameViewportCameraTest, TheSecondaryButtonTurnsPitchAndYawByTheMouse) {
    ViewerRig rig;
    rig.Frame([](input::Input& in) { in.MoveMouse({200.0f, 200.0f}); });
    rig.Frame([](input::Input& in) {
        in.PressMouse(1);
        in.MoveMouse({250.0f, 220.0f});  // 50 and 20 pixels: Mouse X 5, Mouse Y 2
    });
    // Yaw 90 + 5 * 3, pitch 0 - 2 * 3.
    const glm::quat expected = scene::Euler({-6.0f, 105.0f, 0.0f});
    EXPECT_GT(std::abs(glm::dot(rig.viewer->transform().rotation(), expected)), 0.99999f);
    EXPECT_GT(std::abs(glm::dot(rig.camera->viewRotation(), expected)), 0.99999f);
    EXPECT_TRUE(Near(rig.At(), rig.start, 0.0f)) << "turning alone does not move";
    // Let go, and the mouse no longer turns it.
    rig.Frame([](input::Input& in) {
        in.ReleaseMouse(1);
        in.MoveMouse({300.0f, 300.0f});
    });
    EXPECT_GT(std::abs(glm::dot(rig.viewer->transform().rotation(), expected)), 0.99999f);
}

TEST(InGameViewportCameraTest, EscapeBringsBackTheStartPoseUnlessLeftOrRightIsHeld) {
    for (const char* blocker : {"", "a", "d"}) {
        ViewerRig rig;
        rig.Frame([](input::Input& in) {
            in.PressKey("w");
            in.PressMouse(1);
            in.MoveMouse({30.0f, 10.0f});
        });
        rig.Frame([](input::Input& in) {
            in.ReleaseKey("w");
            in.ReleaseMouse(1);
        });
        const glm::vec3 away = rig.At();
        const glm::quat turned = rig.viewer->transform().rotation();
        ASSERT_FALSE(Near(away, rig.start));
        const std::string b = blocker;
        rig.Frame([&](input::Input& in) {
            in.PressKey("escape");
            if (!b.empty()) in.PressKey(b);
        });
        if (b.empty()) {
            EXPECT_TRUE(Near(rig.At(), rig.start));
            EXPECT_GT(std::abs(glm::dot(rig.viewer->transform().rotation(), rig.startRotation)),
                      0.99999f);
            EXPECT_GT(std::abs(glm::dot(rig.camera->viewRotation(), rig.startRotation)), 0.99999f);
        } else {
            // Only the sideways move happened.
            const float side = b == "a" ? -0.2f : 0.2f;
            EXPECT_TRUE(Near(rig.At(), away + turned * glm::vec3(side, 0, 0))) << "held " << b;
            EXPECT_GT(std::abs(glm::dot(rig.viewer->transform().rotation(), turned)), 0.99999f);
        }
    }
}

TEST(InGameViewportCameraTest, AfterAResetTurningStartsFromTheStartRotation) {
    ViewerRig rig;
    rig.Frame([](input::Input& in) {
        in.PressMouse(1);
        in.MoveMouse({200.0f, 0.0f});
    });
    rig.Frame([](input::Input& in) {
        in.ReleaseMouse(1);
        in.PressKey("escape");
    });
    rig.Frame([](input::Input& in) {
        in.ReleaseKey("escape");
        in.PressMouse(1);
        in.MoveMouse({210.0f, 0.0f});  // 10 pixels, Mouse X 1: yaw 90 + 3
    });
    EXPECT_GT(
        std::abs(glm::dot(rig.viewer->transform().rotation(), scene::Euler({0.0f, 93.0f, 0.0f}))),
        0.99999f);
}

}  // namespace
