// ControlGuard: a control whose operation is under way ignores a second press.
//
// The flow controller puts Allow in front of every click the UI delivers (ui::EventSystem's
// clickGate). Each click it lets through starts an operation. The operation is under way for
// doublePressWindow seconds of real time after its click, and for as long as a routine the flow
// ties to it (HoldWhile: a restart's flash, the way back to the menu) still runs. While one is
// under way:
//   - a click within doublePressSlop of the point where it was clicked is ignored: that is the
//     same finger coming down again, on the control itself or on whatever the first press has
//     just brought up under it (a level button of the menu it opened, the play control of the
//     menu it went back to, the pause screen's menu control under a sheet it closed);
//   - while its routine runs, every click is ignored: the screens are half-way through a change,
//     and a second operation would run into the first (two restarts, a restart and the menu).
// A click anywhere else starts an operation of its own, however soon it comes. The window is
// real time, so that a pause (time scale 0) never holds the controls.
#pragma once

#include <glm/vec2.hpp>

#include "platform/routine/Routine.h"

namespace platform {
class Engine;
}
namespace ui {
class Button;
}

class ControlGuard {
  public:
    double doublePressWindow = 0.3;  // seconds, real time
    float doublePressSlop = 32.0f;   // reference units of the clicked control's canvas

    // True when the click on control at point (pixels) may go ahead; it then starts an operation.
    bool Allow(const platform::Engine& engine, const ui::Button& control, glm::vec2 point);
    // The operation under way lasts until routine has ended too.
    void HoldWhile(routine::Handle routine) { routine_ = routine; }
    // Whether every click is being ignored now (a held routine still runs).
    bool Holding(const platform::Engine& engine) const;

  private:
    glm::vec2 clickedPoint_{0.0f};  // where the last operation's click was, in pixels
    float slopPixels_ = 0.0f;
    double clickedAt_ = -1.0e9;  // real time of its click
    routine::Handle routine_;
};
