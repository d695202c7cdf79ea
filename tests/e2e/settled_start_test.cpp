// Bodies new to the simulation fall asleep on their first step at rest instead of after Bullet's sleep
// delay (`PhysicsSettings::sleepAtRestFromStart`). That must not change what the game does: every
// shipped level, played in-process by the collecting and the avoiding autopilot with the saving on
// and off, writes the same report (its wall time aside) and the same events, line for line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "platform/physics/physics.h"
#include "support/temp_folder.h"

namespace sinkhole::e2e {
namespace {

const std::filesystem::path kShippedLevels = std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "../../levels";

struct Played {
    std::string report;
    std::vector<std::string> events;
    int exitCode = -1;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

Played PlayLevel(int scene, const std::string& autopilot, bool settledStart) {
    test::TempFolder tmp("sinkhole-settled");
    app::RunOptions options;
    options.dataDir = tmp / "data";
    options.levels = kShippedLevels;
    options.scene = scene;
    options.autopilot = autopilot;
    options.seconds = 60;
    options.until = {{app::UntilCondition::Kind::Result}};
    options.events = tmp / "events.jsonl";
    options.report = tmp / "report.json";
    options.strict = true;
    std::ostringstream err;
    Played out;
    int exitCode = 0;
    std::unique_ptr<app::Run> run = app::Run::Start(options, err, exitCode);
    if (!run) {
        ADD_FAILURE() << err.str();
        return out;
    }
    // The level is loaded but no physics step has run: every body of it is still to be added.
    run->world().Get<Physics>().SetSleepAtRestFromStart(settledStart);
    while (run->Step()) {
    }
    out.exitCode = run->Finish(err);
    run.reset();
    nlohmann::json report = nlohmann::json::parse(tmp.Read("report.json"));
    report.erase("wall_seconds");
    out.report = report.dump(1);
    out.events = Lines(tmp.Read("events.jsonl"));
    return out;
}

TEST(PhysicsSettledStart, EveryShippedLevelPlaysTheSameWithAndWithoutIt) {
    std::ifstream build(kShippedLevels / "build.json");
    const int scenes = static_cast<int>(nlohmann::json::parse(build)["scenes"].size());
    ASSERT_GT(scenes, 1);
    for (int scene = 1; scene < scenes; ++scene) { // index 0 is the boot scene
        for (const char* mode : {"collect", "avoid"}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", " + mode);
            const Played on = PlayLevel(scene, mode, true);
            const Played off = PlayLevel(scene, mode, false);
            // Worth comparing: the level was played and things happened in it.
            EXPECT_NE(on.exitCode, 4) << "a fault was caught";
            EXPECT_GT(on.events.size(), 5u);
            EXPECT_EQ(on.report, off.report);
            EXPECT_EQ(on.events.size(), off.events.size());
            size_t differ = 0;
            for (size_t i = 0; i < std::min(on.events.size(), off.events.size()); ++i)
                differ += on.events[i] != off.events[i];
            EXPECT_EQ(differ, 0u);
        }
    }
}

} // namespace
} // namespace sinkhole::e2e
