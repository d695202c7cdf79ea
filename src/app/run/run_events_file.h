#pragma once
/// The run events file (`--events`): one JSON object per line with `frame`, `t` (unscaled seconds)
/// and `type` first, then the event's own fields.
#include <fstream>
#include <string>

#include "platform/core/telemetry.h"

namespace sinkhole::app {

class RunEventsFile : public EventSink {
public:
    explicit RunEventsFile(const std::string& path);
    bool ok() const { return out_.good(); }
    void Emit(const RunEvent& e) override;
    void Flush() { out_.flush(); }

private:
    std::ofstream out_;
};

/// Passes each event to several sinks (the file and the runner's own watcher).
class RunEventsFanOut : public EventSink {
public:
    void Add(EventSink* s) { sinks_.push_back(s); }
    void Emit(const RunEvent& e) override {
        for (EventSink* s : sinks_) s->Emit(e);
    }

private:
    std::vector<EventSink*> sinks_;
};

/// Seconds rounded to the millisecond, as the log and the run events file show them.
double RoundSeconds(double t);

} // namespace sinkhole::app
