// TweenFixture: an engine with one scene object, and a manager driven by hand-picked frame times.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/tween/Tween.h"

class TweenFixture : public ::testing::Test {
  protected:
    platform::Engine engine;
    tween::Manager& tweens = engine.tweens;
    scene::SceneObject& object = engine.scene.Create("Piece");
    scene::Transform& transform = object.transform();
    std::vector<std::string> said;  // callbacks note what ran, in order

    // Frames of a quarter second are exact in float, so the expected values are exact too.
    void Step(float seconds = 0.25f, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            tweens.Advance(seconds, seconds);
    }
    auto Note(std::string what) {
        return [this, what] { said.push_back(what); };
    }
};
