// ScriptSourceTest: script commands reach the input in the right frames, clicks through the
// locator.
#include "app/ScriptSource.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace {

// Plays the role of the engine's phase 1: 1/60 s frames, the time summed as the clock sums it.
struct Frames {
    // Keeps a reference, so the source must outlive this object. The tests declare the source
    // first for that reason.
    explicit Frames(app::ScriptSource& s) : source(s) {}
    // The time moves on before Pump, so frame 1 is pumped with 1/60 s and not with 0. BeginFrame
    // has to come before Pump: it ends the previous frame's down and up marks, and those Pump then
    // sets last until the next Step, which lets a test check them in between.
    void Step() {
        time += 1.0 / 60.0;
        ++frame;
        input.BeginFrame();
        source.Pump(input, time);
    }
    // Stops with the target frame already pumped. It does nothing when that frame has been
    // reached, and it can't go back.
    void StepTo(int target) {
        while (frame < target)
            Step();
    }
    app::ScriptSource& source;
    input::Input input;
    double time = 0.0;
    int frame = 0;
};

// The name "run.txt" shows up later in the errors the source logs. A bad script is recorded as a
// failure and an empty script is returned, because gtest's ASSERT macros can't be used in a
// function that returns a value.
app::Script Parse(const std::string& text) {
    auto script = app::Script::Parse(text, "run.txt");
    EXPECT_TRUE(script) << script.error();
    return script ? *script : app::Script();
}

TEST(ScriptSource, KeysChangeInTheFirstFrameAtOrPastTheirTime) {
    // 0.5 s is frame 30 exactly, though thirty 1/60 s do not sum to exactly 0.5; 0.51 s falls
    // between frames and waits for frame 31.
    app::ScriptSource source(Parse("at 1 release left\nat 0.5 press left\nat 0.51 press x\n"));
    Frames f(source);
    std::vector<int> downFrames, upFrames, heldFrames, xDownFrames;
    // Runs ten frames past the release in frame 60, so a repeated press or release would be
    // collected as well.
    while (f.frame < 70) {
        f.Step();
        if (f.input.GetKeyDown("left")) downFrames.push_back(f.frame);
        if (f.input.GetKeyUp("left")) upFrames.push_back(f.frame);
        if (f.input.GetKey("left")) heldFrames.push_back(f.frame);
        if (f.input.GetKeyDown("x")) xDownFrames.push_back(f.frame);
    }
    EXPECT_EQ(downFrames, std::vector<int>{30});
    EXPECT_EQ(upFrames, std::vector<int>{60});
    ASSERT_FALSE(heldFrames.empty());
    EXPECT_EQ(heldFrames.front(), 30);
    // The release in frame 60 ends the hold in that same frame, so the key is held in frames 30 to
    // 59, which is 30 frames.
    EXPECT_EQ(heldFrames.back(), 59);
    EXPECT_EQ(heldFrames.size(), 30u);
    // Frame 30 ends at 0.5 s, too early for 0.51, and frame 31 ends at about 0.517 s.
    EXPECT_EQ(xDownFrames, std::vector<int>{31});
    EXPECT_EQ(source.pending(), 0u);
}

TEST(ScriptSource, CommandsDueInOneFrameApplyInScriptOrder) {
    // Both fall in frame 1 (1/60 s): pressed then released within it: down and up, not held.
    app::ScriptSource source(Parse("at 0.005 press space\nat 0.01 release space\n"));
    Frames f(source);
    f.Step();
    // The down and up marks are kept apart from the held state, so a tap shorter than a frame can
    // still be seen by code that asks for GetKeyDown.
    EXPECT_TRUE(f.input.GetKeyDown("space"));
    EXPECT_TRUE(f.input.GetKeyUp("space"));
    EXPECT_FALSE(f.input.GetKey("space"));
}

TEST(ScriptSource, TouchesBeginMoveAndEnd) {
    app::ScriptSource source(
        Parse("at 0.1 touch 3 10 20 began\n"
              "at 0.2 touch 3 40 20 moved\n"
              "at 0.3 touch 3 40 25 ended\n"));
    Frames f(source);
    // Frame 5 ends at about 0.083 s, before the first touch is due.
    f.StepTo(5);
    EXPECT_EQ(f.input.touchCount(), 0);
    f.Step();  // frame 6: 0.1 s
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.GetTouch(0).fingerId, 3);
    EXPECT_EQ(f.input.GetTouch(0).phase, input::TouchPhase::Began);
    EXPECT_EQ(f.input.GetTouch(0).position, glm::vec2(10.0f, 20.0f));
    // No command falls in frame 7, so the finger stays down and its phase changes to Stationary by
    // itself.
    f.Step();
    EXPECT_EQ(f.input.GetTouch(0).phase, input::TouchPhase::Stationary);
    f.StepTo(12);  // 0.2 s
    EXPECT_EQ(f.input.GetTouch(0).phase, input::TouchPhase::Moved);
    // The move from x 10 to x 40 with y still 20 gives a delta of (30, 0).
    EXPECT_EQ(f.input.GetTouch(0).deltaPosition, glm::vec2(30.0f, 0.0f));
    f.StepTo(18);  // 0.3 s
    // An ended touch is still listed in the frame it ends in and is gone in the next one.
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.GetTouch(0).phase, input::TouchPhase::Ended);
    f.Step();
    EXPECT_EQ(f.input.touchCount(), 0);
}

TEST(ScriptSource, ClickPressesAtTheCentreAndReleasesOneFrameLater) {
    // Records each name the locator is asked for, to show both when the lookup happens and that it
    // happens once.
    std::vector<std::string> asked;
    bool shown = false;
    app::ScriptSource source(Parse("at 0.1 click Play Button\n"),
                             [&](const std::string& name) -> std::optional<glm::vec2> {
                                 asked.push_back(name);
                                 if (!shown || name != "Play Button") return std::nullopt;
                                 return glm::vec2(270.0f, 480.0f);
                             });
    Frames f(source);
    f.StepTo(5);
    EXPECT_TRUE(asked.empty()) << "looked up before the click was due";
    shown = true;  // the button appears before the click is due: it is looked up then
    f.Step();
    EXPECT_EQ(asked, std::vector<std::string>{"Play Button"});
    EXPECT_EQ(f.input.mousePosition(), glm::vec2(270.0f, 480.0f));
    EXPECT_TRUE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButton(0));
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));
    // Frame 7 has no command of its own: the release follows from the click one frame earlier, at
    // the same position and without a second lookup.
    f.Step();
    EXPECT_TRUE(f.input.GetMouseButtonUp(0));
    EXPECT_FALSE(f.input.GetMouseButton(0));
    EXPECT_EQ(f.input.mousePosition(), glm::vec2(270.0f, 480.0f));
    f.Step();
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));
    EXPECT_EQ(asked.size(), 1u);
}

TEST(ScriptSource, ClickOnAMissingObjectLogsOneErrorAndIsSkipped) {
    std::vector<std::pair<logging::Level, std::string>> lines;
    // The capture holds a reference to lines, so it is taken off again at the end of the test,
    // before lines goes away.
    logging::SetCapture([&](logging::Level level, std::string_view message) {
        lines.emplace_back(level, std::string(message));
    });
    // Covers both ways to find nothing: a locator that returns no position, and no locator at all.
    for (bool withLocator : {true, false}) {
        lines.clear();
        app::ScriptSource::Locator locator;
        if (withLocator) locator = [](const std::string&) { return std::nullopt; };
        app::ScriptSource source(Parse("# menu\nat 0 click Settings\nat 0 press a\n"), locator);
        Frames f(source);
        f.Step();
        // A second frame would bring out a late mouse release or a repeated lookup with a second
        // error.
        f.Step();
        EXPECT_FALSE(f.input.GetMouseButton(0));
        EXPECT_FALSE(f.input.GetMouseButtonUp(0));
        EXPECT_TRUE(f.input.GetKey("a")) << "the rest of the script goes on";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, logging::Level::Error);
        EXPECT_NE(lines[0].second.find("run.txt:2"), std::string::npos) << lines[0].second;
        EXPECT_NE(lines[0].second.find("\"Settings\""), std::string::npos) << lines[0].second;
    }
    logging::SetCapture(nullptr);
}

TEST(ScriptSource, QuitIsRequestedInItsFrame) {
    app::ScriptSource source(Parse("at 0.05 quit\n"));
    Frames f(source);
    f.StepTo(2);
    EXPECT_FALSE(source.quitRequested());
    f.Step();  // frame 3: 0.05 s
    EXPECT_TRUE(source.quitRequested());
}

}  // namespace
