#pragma once
// A world for tests: a memory log, a memory event sink, and helpers to run frames.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

/// A scene list whose scenes are built by functions.
class FunctionScenes : public SceneSource {
public:
    std::vector<std::function<void(World&)>> scenes;
    int SceneCount() const override { return static_cast<int>(scenes.size()); }
    std::string SceneName(int i) const override { return "scene" + std::to_string(i); }
    Result<Done> Build(int i, World& w) override {
        scenes[static_cast<size_t>(i)](w);
        return Done{};
    }
};

} // namespace sinkhole::test
