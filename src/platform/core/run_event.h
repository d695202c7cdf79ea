#pragma once
/// Machine-readable run events (the `--events` file): each has a type and fields; the sink adds the
/// frame and the unscaled time.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sinkhole {

struct RunEvent {
    int64_t frame = 0;
    double t = 0;
    std::string type;
    nlohmann::json fields; ///< an object
};

class RunEventSink {
public:
    virtual ~RunEventSink() = default;
    virtual void Emit(const RunEvent& e) = 0;
};

/// Keeps every event; for tests.
class MemoryRunEventSink : public RunEventSink {
public:
    void Emit(const RunEvent& e) override { events.push_back(e); }
    std::vector<RunEvent> OfType(const std::string& type) const;
    std::vector<RunEvent> events;
};

} // namespace sinkhole
