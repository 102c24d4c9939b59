// StopSignals: a flag set by the signal handler, read by the frame loops.
#include "app/StopSignals.h"

#include <csignal>
#include <iterator>

namespace app {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

extern "C" void NoteSignal(int signal) {
    caughtSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal takes the default action and ends the program.
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &previous[i]);
        // Ignored by whoever started us (nohup, a background job): it stays ignored.
        if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
}

int StopSignals::caught() {
    return caughtSignal;
}

void StopSignals::Reraise() {
    const int signal = caughtSignal;
    if (!signal) return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

}  // namespace app
