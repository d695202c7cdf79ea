#include "app/run/run_events_file.h"

#include <cmath>

namespace sinkhole::app {

double RoundSeconds(double t) {
    return std::round(t * 1000.0) / 1000.0;
}

void RunEventsFile::Emit(const RunEvent& e) {
    // Written by hand so that frame, t and type lead every line, whatever the fields are called.
    nlohmann::json head = {{"frame", e.frame}, {"t", RoundSeconds(e.t)}, {"type", e.type}};
    std::string line = head.dump();
    if (e.fields.is_object() && !e.fields.empty()) {
        const std::string rest = e.fields.dump();
        line.pop_back(); // drop '}'
        line += ",";
        line += rest.substr(1);
    }
    line += '\n';
    out_.Write(line);
    // A tool that drives a window waits for the level to be on screen: a load is seen at once.
    if (e.type == "scene") out_.Flush();
}

} // namespace sinkhole::app
