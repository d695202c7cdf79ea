#pragma once
/// The run events file (`--events`): one JSON object per line with `frame`, `t` (unscaled seconds)
/// and `type` first, then the event's own fields.
#include <string>

#include "platform/core/output_file.h"
#include "platform/core/run_event.h"

namespace sinkhole::app {

class RunEventsFile : public RunEventSink {
public:
    explicit RunEventsFile(OutputFile file) : out_(std::move(file)) {}
    void Emit(const RunEvent& e) override;
    /// The end of the events; fails when one could not be written (the file is then removed).
    [[nodiscard]] Result<Done> Close() { return out_.Close(); }

private:
    OutputFile out_;
};

/// Passes each event to several sinks (the file and the runner's own watcher).
class RunEventsFanOut : public RunEventSink {
public:
    void Add(RunEventSink* s) { sinks_.push_back(s); }
    void Emit(const RunEvent& e) override {
        for (RunEventSink* s : sinks_)
            s->Emit(e);
    }

private:
    std::vector<RunEventSink*> sinks_;
};

/// Seconds rounded to the millisecond, as the log and the run events file show them.
double RoundSeconds(double t);

} // namespace sinkhole::app
