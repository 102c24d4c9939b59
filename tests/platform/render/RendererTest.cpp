// RendererTest: the rendering phase: camera hooks around each camera's drawing, then the UI.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace {

using Log = std::vector<std::string>;

// Checks the order of a rendering phase by letting behaviours and a backend write lines into one
// log and comparing the whole log afterwards. RenderFrame takes the usable cameras in turn: first
// the cull and render hooks on the camera's object, then the backend's DrawCamera, and after the
// last camera DrawUI once. Hook lines begin with the object's name and backend lines with "draw",
// which shows who ran when. The log is held by pointer and belongs to the fixture.
class Hooks : public scene::Behaviour {
  public:
    explicit Hooks(Log* log) : log(log) {}
    void OnPreCull() override { log->push_back(object().name + " cull"); }
    void OnPreRender() override { log->push_back(object().name + " render"); }
    Log* log;
};

class Backend : public render::Renderer {
  public:
    explicit Backend(Log* log) : log(log) {}
    void DrawCamera(scene::Scene&, render::Camera& camera) override {
        log->push_back("draw " + camera.object().name);
    }
    void DrawUI(scene::Scene&) override { log->push_back("ui"); }
    Log* log;
};

class RendererTest : public ::testing::Test {
  protected:
    scene::SceneObject& CameraObject(const std::string& name) {
        scene::SceneObject& o = engine.scene.Create(name);
        // The camera and the hooks sit on one object, as the hooks are called on a camera's own
        // object.
        o.AddBehaviour<render::Camera>();
        o.AddBehaviour<Hooks>(&log);
        return o;
    }
    platform::Engine engine{1};
    Log log;
};

TEST_F(RendererTest, HooksRunAroundEachCameraInEnableOrderThenTheUI) {
    CameraObject("first");
    CameraObject("disabled").GetBehaviour<render::Camera>()->SetEnabled(false);
    CameraObject("inactive").SetActive(false);
    scene::SceneObject& second = CameraObject("second");
    second.AddBehaviour<Hooks>(&log).SetEnabled(false);  // a disabled behaviour hears nothing
    // Hooks on an object without a camera are not called, so this adds no line.
    engine.scene.Create("no camera").AddBehaviour<Hooks>(&log);

    Backend backend(&log);
    render::RenderFrame(engine.scene, engine.cameras, &backend);
    // Comparing the whole log also proves what is absent: no line from the disabled or inactive
    // cameras and no second "ui".
    EXPECT_EQ(log, (Log{"first cull", "first render", "draw first", "second cull", "second render",
                        "draw second", "ui"}));
}

TEST_F(RendererTest, HeadlessStillRunsTheHooks) {
    CameraObject("main");
    // With no backend there is nothing to draw with, so the draw and "ui" lines are missing while
    // the hooks still run.
    render::RenderFrame(engine.scene, engine.cameras, nullptr);
    EXPECT_EQ(log, (Log{"main cull", "main render"}));
}

// Switches another camera off from its own camera's hook.
class SwitchOff : public scene::Behaviour {
  public:
    explicit SwitchOff(render::Camera* other) : other(other) {}
    void OnPreCull() override { other->SetEnabled(false); }
    render::Camera* other;
};

TEST_F(RendererTest, CameraSwitchedOffByAnEarlierHookIsSkipped) {
    scene::SceneObject& first = CameraObject("first");
    scene::SceneObject& second = CameraObject("second");
    // The second camera goes off while RenderFrame is already part way through, so a camera's
    // state has to be looked at when its turn comes, not just at the start.
    first.AddBehaviour<SwitchOff>(second.GetBehaviour<render::Camera>());
    Backend backend(&log);
    render::RenderFrame(engine.scene, engine.cameras, &backend);
    EXPECT_EQ(log, (Log{"first cull", "first render", "draw first", "ui"}));
}

}  // namespace
