#include "app/window/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace sinkhole::app {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void RememberStopSignal(int signal) {
    caughtSignal = signal;
}

struct sigaction previous[std::size(kStopSignals)];

} // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RememberStopSignal;
        action.sa_flags = SA_RESTART; // a write to a pipe under way goes on rather than failing
        sigemptyset(&action.sa_mask);
        sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &previous[i], nullptr);
    const int signal = caughtSignal;
    if (signal == 0) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // The default action, whatever was installed before: the signal asked for the process to end.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool StopSignals::Caught() {
    return caughtSignal != 0;
}

} // namespace sinkhole::app
