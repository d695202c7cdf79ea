// Steps one scene of the benchmark a fixed number of times, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredSteps*' bench_physics_profile ours 1000 asleep
// Only the measured steps count (the warm-up settles the bodies first). `raw-lean` is raw Bullet on
// our lean world (lean_world.h), which tells the world's savings apart from the rest of the layer's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/core/world.h"
#include "platform/physics/raw_scene.h"
#include "platform/physics/scenario.h"

namespace {

using namespace sinkhole;
using namespace sinkhole::physics;

constexpr float kStep = 0.02f;
constexpr int kWarmup = 150;
constexpr int kMeasured = 100;

[[gnu::noinline]] void MeasuredSteps(const std::function<void()>& step) {
    for (int i = 0; i < kMeasured; ++i)
        step();
}

int Usage() {
    std::fprintf(stderr, "usage: bench_physics_profile raw|raw-lean|ours|ours-unparked N asleep|awake\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string_view what = argv[1];
    ScenarioLayout layout;
    layout.bodies = std::atoi(argv[2]);
    layout.awake = std::strcmp(argv[3], "awake") == 0;
    int step = 0;
    if (what == "raw" || what == "raw-lean") {
        RawScenario raw(layout, what == "raw-lean");
        const auto advance = [&] { raw.Step(step++ * kStep); };
        for (int i = 0; i < kWarmup; ++i)
            advance();
        MeasuredSteps(advance);
        std::printf("active %d touching %d\n", raw.activeBodies(), raw.touching());
        return 0;
    }
    if (what != "ours" && what != "ours-unparked") return Usage();
    World world;
    PhysicsSettings settings;
    settings.allowSleeping = !layout.awake;
    settings.parkDistantSleepers = what == "ours";
    Physics& physics = InstallPhysics(world, settings);
    Scenario scene = BuildScenario(world, layout);
    const auto advance = [&] {
        scene.MoveHole(step++ * kStep);
        physics.Step(kStep);
    };
    for (int i = 0; i < kWarmup; ++i)
        advance();
    MeasuredSteps(advance);
    std::printf("active %d touching %d pairs %d parked %d\n", physics.stats().activeBodies,
                physics.stats().triggerContacts, physics.stats().pairs, physics.stats().parkedBodies);
    return 0;
}
