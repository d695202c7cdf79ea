#pragma once
// A world for tests: a memory log, a memory event sink, and helpers to run frames.
#include <memory>

#include "platform/core/world.h"

namespace sinkhole::test {

struct TestWorld {
    TestWorld();
    World world;
    std::shared_ptr<MemoryLogSink> log;
    MemoryEventSink events;
    /// Runs `n` headless frames.
    void Frames(int n = 1);
    /// Runs headless frames until `seconds` of unscaled time have passed.
    void RunFor(double seconds);
};

} // namespace sinkhole::test
