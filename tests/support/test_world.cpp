/*
 * Runs a headless world and turns what it recorded into plain strings and counts that tests can
 * compare. The constructor connects both sinks before any frame runs; the readers then filter the
 * whole record from the start, clearing nothing, so repeated calls return earlier entries again.
 */
#include "support/test_world.h"

#include <nlohmann/json.hpp>

#include "platform/core/run_event.h"

namespace sinkhole::test {

TestWorld::TestWorld()
    : log(std::make_shared<MemoryLogSink>()), eventStore_(std::make_unique<MemoryRunEventSink>()),
      events(*eventStore_) {
    world.log.AddSink(log);
    world.SetRunEventSink(&events);
}

// Defined here because the header only declares MemoryRunEventSink, and the unique_ptr needs the
// full type to delete it.
TestWorld::~TestWorld() = default;

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i)
        world.HeadlessFrame();
}

void TestWorld::RunFor(double seconds) {
    // The 1e-9 keeps rounding in the summed frame times from costing an extra frame; 0 seconds
    // runs none.
    const double end = world.time.unscaledTime + seconds - 1e-9;
    while (world.time.unscaledTime < end)
        world.HeadlessFrame();
}

std::vector<std::string> TestWorld::LogLines(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const LogLine& l : log->lines)
        if (l.level == LogLevel::Info && l.text.starts_with(prefix)) out.push_back(l.text);
    return out;
}

size_t TestWorld::ErrorLines() const {
    size_t n = 0;
    for (const LogLine& l : log->lines)
        n += l.level == LogLevel::Error;
    return n;
}

std::vector<std::string> TestWorld::Sounds() const {
    std::vector<std::string> out;
    for (const RunEvent& e : events.OfType("sound")) {
        // A field missing from the event reads as empty, or as not muted.
        std::string line = e.fields.value("source", "") + " " + e.fields.value("action", "") + " " +
                           e.fields.value("clip", "");
        if (e.fields.value("muted", false)) line += " muted";
        out.push_back(line);
    }
    return out;
}

// Muted plays are listed too, without a mark.
std::vector<std::string> TestWorld::Played(std::string_view source) const {
    std::vector<std::string> out;
    for (const RunEvent& e : events.OfType("sound"))
        if (e.fields.value("source", "") == source && e.fields.value("action", "") == "play")
            out.push_back(e.fields.value("clip", ""));
    return out;
}

std::vector<std::string> TestWorld::PlayedClips() const {
    std::vector<std::string> out;
    for (const RunEvent& e : events.OfType("sound"))
        if (e.fields.value("action", "") == "play")
            out.push_back(e.fields.value("source", "") + "/" + e.fields.value("clip", ""));
    return out;
}

} // namespace sinkhole::test
