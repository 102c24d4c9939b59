// OutsideFixture: an engine whose every frame is followed by a pump of the outside services, with
// that frame's unscaled time, and a player's clicks on named objects.
//
// The engine pumps in phase 1 right after the UI's dispatch; pumping at the end of the frame sees
// the same clicks at the same time, only timed routines resume one frame later.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace outsidetest {

constexpr double frameTime = 1.0 / 60.0;

// Feeds the next frame's pointer: a move and a press or a release of the primary button.
class PointerScript : public input::Source {
  public:
    void Next(glm::vec2 at, bool press) {
        at_ = at;
        press_ = press;
        armed_ = true;
    }
    void Pump(input::Input& input, double) override {
        if (!armed_) return;
        armed_ = false;
        input.MoveMouse(at_);
        press_ ? input.PressMouse(0) : input.ReleaseMouse(0);
    }

  private:
    glm::vec2 at_{0.0f};
    bool press_ = false;
    bool armed_ = false;
};

class OutsideFixture : public ::testing::Test {
  protected:
    OutsideFixture() { engine.inputSource = &pointer; }

    virtual void PumpServices(double unscaledTime) = 0;

    void Step() {
        engine.Frame(frameTime);
        PumpServices(engine.clock.unscaledTime());
    }
    void Run(double seconds) {
        const double end = engine.clock.unscaledTime() + seconds;
        while (engine.clock.unscaledTime() < end - 1e-9)
            Step();
    }
    // Press and release over the object's centre, a frame each. False when it is not on screen.
    bool Click(const std::string& name) {
        scene::SceneObject* object = engine.scene.Find(name);
        glm::vec2 at;
        if (!object || !engine.ui.ScreenCenterOf(*object, engine.scene, at)) return false;
        pointer.Next(at, true);
        Step();
        pointer.Next(at, false);
        Step();
        return true;
    }

    PointerScript pointer;
    platform::Engine engine;
};

}  // namespace outsidetest
