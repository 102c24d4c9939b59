// ScriptSource: feeds a parsed Script into the input, frame by frame.
//
// The engine calls Pump once a frame in phase 1 (see input::Source). Each command is applied in
// the first frame whose unscaled time is at or past its time (within 1e-9 s, so that a command at
// 1.0 lands on frame 60 of 1/60 s frames although the sum of sixty 1/60 is not exactly 1), in the
// script's order. A click moves the pointer to the centre of the named UI object and presses
// the primary button; the release follows, at the same place, in the next frame. The object is
// looked up when the click is due; if the locator does not know it (or there is no locator) the
// click is skipped and one error naming the script line and the object is logged. A quit command
// sets quitRequested(); the host ends the run after that frame. Clicks due in the same frame
// share one press, at the last one's object.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "app/Script.h"
#include "platform/input/Input.h"

namespace app {

class ScriptSource : public input::Source {
  public:
    // The screen position (pixels, bottom-left origin) of a UI object's centre, if it is shown.
    using Locator = std::function<std::optional<glm::vec2>(const std::string& name)>;

    // How far short of a command's time a frame may fall and still apply it.
    static constexpr double timeTolerance = 1e-9;

    explicit ScriptSource(Script script, Locator locator = {});

    void Pump(input::Input& input, double unscaledTime) override;

    bool quitRequested() const { return quitRequested_; }
    // Commands not yet applied.
    size_t pending() const { return script_.commands().size() - next_; }

  private:
    void Apply(const ScriptCommand& command, input::Input& input);

    Script script_;
    Locator locator_;
    size_t next_ = 0;
    std::optional<glm::vec2> releaseAt_;  // a click pressed last frame
    bool quitRequested_ = false;
};

}  // namespace app
