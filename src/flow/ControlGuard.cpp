// ControlGuard: which clicks are a second press of an operation under way.
#include "flow/ControlGuard.h"

#include <glm/geometric.hpp>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

bool ControlGuard::Holding(const platform::Engine& engine) const {
    return routine_ && engine.routines.IsRunning(routine_);
}

bool ControlGuard::Allow(const platform::Engine& engine, const ui::Button& control,
                         glm::vec2 point) {
    // A running routine refuses the click wherever it falls; once it has ended, the handle is
    // dropped and only time and distance decide.
    if (Holding(engine)) return false;
    routine_ = {};
    const double now = engine.clock.unscaledTime();
    // Both tests must hold. A refused click leaves clickedAt_ alone, so rapid tapping does not
    // stretch the window.
    if (now - clickedAt_ < doublePressWindow && glm::distance(point, clickedPoint_) <= slopPixels_)
        return false;
    const ui::Canvas* canvas = ui::Canvas::Of(control.object());
    clickedPoint_ = point;
    slopPixels_ = doublePressSlop * (canvas ? canvas->ScaleFactor() : 1.0f);
    clickedAt_ = now;
    return true;
}
