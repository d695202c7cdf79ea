#pragma once
// A world for tests: a memory log, a memory event sink, helpers to run frames and readers of what the
// log and the run events recorded.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace sinkhole {
class MemoryRunEventSink;
}

namespace sinkhole::test {

struct TestWorld {
    TestWorld();
    ~TestWorld();
    World world;
    std::shared_ptr<MemoryLogSink> log;

private:
    // Held apart so that only the tests that read events pull in their JSON fields
    // (platform/core/run_event.h).
    std::unique_ptr<MemoryRunEventSink> eventStore_;

public:
    MemoryRunEventSink& events;
    /// Runs `n` headless frames.
    void Frames(int n = 1);
    /// Runs headless frames until `seconds` of unscaled time have passed.
    void RunFor(double seconds);

    /// The info lines of the log that start with `prefix`, in order.
    std::vector<std::string> LogLines(std::string_view prefix = {}) const;
    /// How many error lines the log has.
    size_t ErrorLines() const;
    /// Every sound event as "source action clip", with " muted" when it was muted.
    std::vector<std::string> Sounds() const;
    /// The clips played on the sound source `source`, in order.
    std::vector<std::string> Played(std::string_view source) const;
    /// Every play of a sound as "source/clip", in order.
    std::vector<std::string> PlayedClips() const;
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
