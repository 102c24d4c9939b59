// ScriptSource: applies due script commands to the input, and finishes clicks a frame later.
#include "app/ScriptSource.h"

#include "platform/log/Log.h"

namespace app {

ScriptSource::ScriptSource(Script script, Locator locator)
    : script_(std::move(script)), locator_(std::move(locator)) {}

void ScriptSource::Pump(input::Input& input, double unscaledTime) {
    // Finishes the click of an earlier Pump before new commands apply, so the button stays down
    // from one Pump to the next and a click due now starts after the release.
    if (releaseAt_) {
        // Puts the release where the press was, even if the mouse has moved since.
        input.MoveMouse(*releaseAt_);
        input.ReleaseMouse(0);
        releaseAt_.reset();
    }
    const auto& commands = script_.commands();
    while (next_ < commands.size() && commands[next_].time <= unscaledTime + timeTolerance)
        Apply(commands[next_++], input);
}

void ScriptSource::Apply(const ScriptCommand& command, input::Input& input) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Press:
            input.PressKey(command.name);
            break;
        case Kind::Release:
            input.ReleaseKey(command.name);
            break;
        case Kind::Touch:
            input.TouchEvent(command.fingerId, command.position, command.phase);
            break;
        case Kind::Quit:
            // Only sets a flag; other commands due in the same Pump still apply.
            quitRequested_ = true;
            break;
        case Kind::Click: {
            // The object is looked up when the click is due, not when the script loads, so it may
            // appear during the run. Without a locator, the click is skipped like one whose object
            // is not found.
            const std::optional<glm::vec2> centre =
                locator_ ? locator_(command.name) : std::nullopt;
            if (!centre) {
                logging::Error(script_.fileName() + ":" + std::to_string(command.line) +
                               ": cannot click \"" + command.name +
                               "\": no such UI object is on screen; click skipped");
                break;
            }
            input.MoveMouse(*centre);
            input.PressMouse(0);
            releaseAt_ = *centre;
            break;
        }
    }
}

}  // namespace app
