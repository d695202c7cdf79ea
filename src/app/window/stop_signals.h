#pragma once
/// SIGTERM and SIGINT while a window plays. A headless run ends on them at once, by their default
/// action; a window catches them instead, so that its loop ends the run in order (the report, the
/// events and a recording written whole) at its next look, and then ends the process by the same
/// signal: whoever sent it sees the exit status a headless run gives.

namespace sinkhole::app {

/// One at a time: the process has one action per signal.
class StopSignals {
public:
    /// Catches both signals from here on; one the process was started with ignored stays ignored.
    StopSignals();
    /// Puts the signals' actions back; a signal caught meanwhile is then raised again, so the process
    /// ends by it (standard output and error flushed first).
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// True once a stop signal has arrived.
    static bool Caught();
};

} // namespace sinkhole::app
