#include "support/test_world.h"

namespace sinkhole::test {

TestWorld::TestWorld() : log(std::make_shared<MemoryLogSink>()) {
    world.log.AddSink(log);
    world.SetEventSink(&events);
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world.HeadlessFrame();
}

void TestWorld::RunFor(double seconds) {
    const double end = world.time.unscaledTime + seconds - 1e-9;
    while (world.time.unscaledTime < end) world.HeadlessFrame();
}

} // namespace sinkhole::test
