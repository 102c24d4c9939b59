// StopSignals: SIGINT, SIGTERM and SIGHUP end a run as a quit does, so that it cleans up.
//
// Killed by one of these signals the program would leave its temporary data folder behind and
// never save. While a StopSignals lives, the first such signal is only noted: the frame loops
// (headless and window) see caught() and end after the frame, the run is closed as after any
// quit, and the program then ends by the same signal (Reraise), so its parent sees what
// happened. A second signal while the first is handled ends the program at once, as usual.
// Installed before SDL starts, these handlers are also the window's: SDL keeps its own off then.
// A signal its starter ignores (nohup, a background job) stays ignored. One at a time, on the
// main thread.
#pragma once

namespace app {

class StopSignals {
  public:
    StopSignals();
    ~StopSignals();  // the handlers that were there before
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught since the last StopSignals was made, or 0.
    static int caught();
    // Ends the program by the caught signal, with its default action; nothing if none came.
    static void Reraise();
};

}  // namespace app
