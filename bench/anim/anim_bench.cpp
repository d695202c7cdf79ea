// 200 animated characters of 12 parts each: one animation update per iteration (what a frame costs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

using namespace sinkhole;

namespace {

// Measures Animation::Update on its own, with no other frame stage in the loop. WriteContent first
// puts a controller and a clip into a temporary folder, which InstallAnimation is then given as
// its root. The object tree built for each character has to match the part paths in the clip, and
// both sides take their names from PartName.
constexpr int kCharacters = 200;
// The object tree is built with a literal 6, so raising this alone gives tracks without objects:
// with 14, part 12 would get the path "Body/Part6/Part12", which no character has.
constexpr int kParts = 12;

std::string PartName(int i) {
    return "Part" + std::to_string(i);
}

/// A looping run clip: every part turns on a smooth curve and bobs linearly; two footstep events.
void WriteContent(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "anim");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads it.
    std::ofstream(root / "anim/run.controller.json")
        << R"({"triggers": ["Idle"], "states": [{"name": "Run", "clip": "anim/run.clip.json"}, {"name": "Idle"}],
              "transitions": [{"from": "*", "to": "Idle", "trigger": "Idle"}]})";
    std::string tracks;
    for (int i = 0; i < kParts; ++i) {
        // Parts 0 to 5 hang directly under Body and parts 6 to 11 one level deeper: 7 gives
        // "Body/Part1/Part7".
        const std::string path =
            i < 6 ? "Body/" + PartName(i) : "Body/" + PartName(i - 6) + "/" + PartName(i);
        tracks +=
            std::string(i ? "," : "") + R"({"part": ")" + path +
            R"(", "rotation": {"curve": "smooth", "keys": [[0, [30,0,0]], [0.3, [-30,0,10]], [0.6, [30,0,0]]]},
                     "position": [[0, [0,0,0]], [0.3, [0,0.1,0]], [0.6, [0,0,0]]]})";
    }
    std::ofstream(root / "anim/run.clip.json")
        << R"({"length": 0.6, "loop": true, "tracks": [)" << tracks
        << R"(], "events": [{"time": 0, "method": "Step"}, {"time": 0.3, "method": "Step"}]})";
}

class Feet : public Component {
public:
    int steps = 0;
    void Step() { ++steps; }
    // The name "Step" must equal the method named by the clip's events.
    static void Reflect(TypeBuilder<Feet>& t) { t.Name("Feet").Method("Step", &Feet::Step); }
};

void BM_AnimateCharacters(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "sinkhole-anim-bench";
    WriteContent(root);
    World world;
    Animation& animation = InstallAnimation(world, root);
    for (int c = 0; c < kCharacters; ++c) {
        GameObject& o = world.CreateObject("Character");
        GameObject& body = world.CreateObject("Body", &o.transform());
        for (int i = 0; i < 6; ++i) {
            GameObject& limb = world.CreateObject(PartName(i), &body.transform());
            world.CreateObject(PartName(i + 6), &limb.transform());
        }
        o.AddComponent<Feet>();
        o.AddComponent<Animator>().controller = "anim/run.controller.json";
    }
    // Set by hand because no frame runs here; at this step the 0.6 s clip loops every 36 updates.
    world.time.deltaTime = 1.0f / 60;
    animation.Update(); // binds every animator
    for (auto _ : state)
        animation.Update();
    state.SetItemsProcessed(state.iterations() * kCharacters);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_AnimateCharacters)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
