// AnimFixture: a small model (hero > Bip001 > Spine) on a headless engine, and log capture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/anim/Clip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/log/Log.h"

namespace animtest {

// 1/16 s is exact in binary, so sums of frames land exactly on key times.
constexpr double step = 1.0 / 16.0;

// A clip moving one part's x linearly from `from` to `to` over `length` seconds.
inline std::shared_ptr<anim::Clip> Slide(const std::string& name, const std::string& path,
                                         float from, float to, float length, bool loop = false) {
    auto c = std::make_shared<anim::Clip>(name, loop);
    c->AddPosition(path, {{0.0f, {from, 0, 0}}, {length, {to, 0, 0}}});
    return c;
}

class AnimFixture : public ::testing::Test {
  protected:
    AnimFixture() {
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (level == logging::Level::Warning) warnings.emplace_back(line);
            if (level == logging::Level::Error) errors.emplace_back(line);
        });
        hero = &engine.scene.Create("hero");
        hips = &engine.scene.Create("Bip001", hero);
        spine = &engine.scene.Create("Spine", hips);
        player = &hero->AddBehaviour<anim::ClipPlayer>();
    }
    ~AnimFixture() override { logging::SetCapture(nullptr); }

    void Frames(int n, double dt = step) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    float HipsX() const { return hips->transform().localPosition.x; }

    platform::Engine engine{1};
    scene::SceneObject* hero = nullptr;
    scene::SceneObject* hips = nullptr;
    scene::SceneObject* spine = nullptr;
    anim::ClipPlayer* player = nullptr;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

}  // namespace animtest
