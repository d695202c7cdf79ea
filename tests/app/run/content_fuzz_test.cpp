// Mutations of the shipped content and of settings.json, from a fixed seed: whatever a file holds, the
// game checks and loads it without crashing, hanging or tripping the sanitizers, and every problem it
// reports names a file and a place. Shards run in parallel; each plays its cases for a few frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/run/runner.h"
#include "app/run/session.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/json_read.h"
#include "platform/scene/scene.h"
#include "source_paths.h"
#include "support/temp_folder.h"

namespace sinkhole::app {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr unsigned kSeed = 20240611;
constexpr int kShards = 16;
constexpr int kCasesPerShard = 15;
constexpr int kBeyondFloatCasesPerShard = 10;

struct Original {
    std::string relative;
    std::string text;
};

const std::vector<Original>& ShippedFiles() {
    static const std::vector<Original> files = [] {
        std::vector<Original> out;
        const fs::path root = DefaultLevelsDir();
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".json") {
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                out.push_back({e.path().lexically_relative(root).generic_string(), text.str()});
            }
        std::sort(out.begin(), out.end(),
                  [](const Original& a, const Original& b) { return a.relative < b.relative; });
        return out;
    }();
    return files;
}

// Every value of a document, depth first, for picking one at random.
void Collect(Json& v, std::vector<Json*>& out) {
    out.push_back(&v);
    if (v.is_structured())
        for (auto& child : v)
            Collect(child, out);
}

Json Nested(Json inner, int depth) {
    for (int i = 0; i < depth; ++i)
        inner = Json::array({std::move(inner)});
    return inner;
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // One change to a document: the kinds of damage a hand edit or a broken tool leaves.
    void Damage(Json& doc) {
        std::vector<Json*> values;
        Collect(doc, values);
        Json& v = *values[static_cast<size_t>(Pick(static_cast<int>(values.size())))];
        switch (Pick(10)) {
        case 0: // a deleted key
            if (v.is_object() && !v.empty())
                v.erase(std::next(v.begin(), Pick(static_cast<int>(v.size()))).key());
            break;
        case 1: { // a wrong type
            const Json kinds[] = {"text", 7, -1, 2.5, true, nullptr, Json::array(), Json::object()};
            v = kinds[Pick(8)];
            break;
        }
        case 2: { // huge numbers, and ones a float cannot hold
            const double huge[] = {1e308, -1e308, 3.5e38, 1e39, -1e39, 2147483648.0, -2147483649.0, 1e-320};
            v = huge[Pick(8)];
            break;
        }
        case 3: // deep nesting
            v = Nested(v, 20 + Pick(100));
            break;
        case 4: // a reference to an id that does not exist
            if (v.is_object() && v.contains("ref"))
                v["ref"] = "missing";
            else if (v.is_object())
                v["id"] = "dup";
            break;
        case 5: { // prefabs: missing, a cycle, a scene, outside the root
            const char* paths[] = {"prefabs/missing.json", "prefabs/bomb.json",
                                   "scenes/level01.json",  "../levels/prefabs/bomb.json",
                                   "/etc/passwd",          "prefabs/services.json"};
            if (v.is_object()) v["prefab"] = paths[Pick(6)];
            break;
        }
        case 6: { // paths leaving the root, in any string
            const char* paths[] = {"../../etc/passwd", "/tmp", "anim/../../x.controller.json", "",
                                   "anim/missing.clip.json"};
            if (v.is_string()) v = paths[Pick(5)];
            break;
        }
        case 7: // a repeated placement far too large
            if (v.is_object()) v["repeat"] = {{"count", Json::array({1 + Pick(2000), 1 + Pick(2000), 1})}};
            break;
        case 8: // an empty container
            v = v.is_array() ? Json::array() : Json::object();
            break;
        default: // a value swapped for another one of the document
            v = *values[static_cast<size_t>(Pick(static_cast<int>(values.size())))];
            break;
        }
    }

    // Damage to the text itself: cut short, stray bytes, numbers beyond a double, deep brackets.
    std::string DamageText(std::string text) {
        if (text.empty()) return "{";
        const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size())));
        switch (Pick(5)) {
        case 0:
            return text.substr(0, at);
        case 1:
            return text.insert(at, 1, "\"{}[],:\x01\xff"[Pick(10)]);
        case 2:
            return text.insert(at, "1e999");
        case 3:
            return std::string(static_cast<size_t>(60 + Pick(20000)), '[') + text;
        default:
            return text.insert(at, "-1e400,");
        }
    }

private:
    std::mt19937 rng_;
};

// `FILE:PLACE: message`, with a file that ends in .json and a place before the message.
bool Located(const std::string& line) {
    const size_t json = line.find(".json:");
    return json != std::string::npos && line.find(": ", json + 6) != std::string::npos;
}

struct Outcome {
    std::string what;
    std::vector<std::string> unlocated;
};

void Play(const fs::path& levels, const fs::path& data, int scene, Outcome& out) {
    RunOptions o;
    o.contentRoot = levels;
    o.dataDir = data;
    o.scene = scene;
    o.seconds = 0.25;
    o.autopilot = "collect";
    std::ostringstream err;
    if (auto started = Run::Start(o, err)) {
        const std::unique_ptr<Run> run = std::move(started).value();
        for (int frame = 0; frame < 400 && run->Step(); ++frame) {
        }
        (void)run->Finish(err);
    }
    std::istringstream lines(err.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sinkhole: ", 0) != 0) continue; // log lines (warnings of the game) are not failures
        const std::string message = line.substr(10);
        if (!Located(message) && message.find("build list") == std::string::npos)
            out.unlocated.push_back(out.what + ": run: " + message);
    }
}

class ContentFuzz : public ::testing::TestWithParam<int> {};

TEST_P(ContentFuzz, EveryMutationIsCheckedAndLoadedWithLocatedErrorsOnly) {
    const std::vector<Original>& files = ShippedFiles();
    ASSERT_FALSE(files.empty());
    TypeRegistry types;
    RegisterAllTypes(types);
    World scratch;
    Audio& audio = InstallAudio(scratch);
    const std::string clipFile = (fs::path(SINKHOLE_SOURCE_ASSETS) / "sounds.json").string();
    ASSERT_TRUE(LoadClipFile(audio, clipFile));
    AddSoundClipRule(types, audio, clipFile);

    Mutator m(kSeed + static_cast<unsigned>(GetParam()));
    std::vector<std::string> unlocated;
    for (int c = 0; c < kCasesPerShard; ++c) {
        test::TempFolder tmp("sinkhole-fuzz");
        const fs::path levels = tmp / "levels", data = tmp / "data";
        for (const Original& f : files)
            tmp.Write("levels/" + f.relative, f.text);
        Outcome out;
        const bool settings = m.Pick(5) == 0;
        if (settings) {
            Json doc = {
                {"sound", true},
                {"music", false},
                {"adverts", {{"enabled", true}, {"interval_seconds", 30}, {"house_interstitial", true}}},
                {"services", {{"analytics_game_key", "k"}, {"social_app_id", "s"}}},
                {"window", {{"width", 540}, {"height", 960}}}};
            for (int k = 1 + m.Pick(3); k > 0; --k)
                m.Damage(doc);
            std::string text = doc.dump();
            if (m.Pick(3) == 0) text = m.DamageText(text);
            tmp.Write("data/settings.json", text);
            out.what = "settings.json case " + std::to_string(c);
        } else {
            const Original& f = files[static_cast<size_t>(m.Pick(static_cast<int>(files.size())))];
            std::string text;
            auto doc = ParseOrderedJson(f.text, /*comments=*/true);
            if (doc && m.Pick(4) != 0) {
                for (int k = 1 + m.Pick(3); k > 0; --k)
                    m.Damage(*doc);
                text = doc->dump();
            } else {
                text = m.DamageText(f.text);
            }
            tmp.Write("levels/" + f.relative, text);
            out.what = f.relative + " case " + std::to_string(c);
        }
        SCOPED_TRACE(out.what);
        for (const ContentProblem& p : CheckContent(levels, types))
            if (p.file.empty() || p.place.empty() || p.message.empty())
                out.unlocated.push_back(out.what + ": check: " + p.Line());
        Play(levels, data, m.Pick(2), out);
        unlocated.insert(unlocated.end(), out.unlocated.begin(), out.unlocated.end());
    }
    for (const std::string& u : unlocated)
        ADD_FAILURE() << "an error without a file and place: " << u;
}

// Every number of the shipped content is kept as a float or an integer, so one moved beyond what a
// float holds is refused by `check`, located in the file it was put in.
TEST_P(ContentFuzz, EveryNumberBeyondFloatRangeIsRefusedWhereItStands) {
    const std::vector<Original>& files = ShippedFiles();
    TypeRegistry types;
    RegisterAllTypes(types);
    Mutator m(kSeed * 3 + static_cast<unsigned>(GetParam()));
    for (int c = 0; c < kBeyondFloatCasesPerShard; ++c) {
        const Original& f = files[static_cast<size_t>(m.Pick(static_cast<int>(files.size())))];
        auto doc = ParseOrderedJson(f.text, /*comments=*/true);
        ASSERT_TRUE(doc) << f.relative;
        std::vector<Json*> values, numbers;
        Collect(*doc, values);
        for (Json* v : values)
            if (v->is_number()) numbers.push_back(v);
        if (numbers.empty()) continue;
        const double beyond[] = {3.5e38, -3.5e38, 1e39, -1e39, 1e300};
        Json& number = *numbers[static_cast<size_t>(m.Pick(static_cast<int>(numbers.size())))];
        const Json was = number;
        number = beyond[m.Pick(5)];
        test::TempFolder tmp("sinkhole-fuzz");
        for (const Original& o : files)
            tmp.Write("levels/" + o.relative, &o == &f ? doc->dump() : o.text);
        const std::vector<ContentProblem> problems = CheckContent(tmp / "levels", types);
        const bool located = std::any_of(problems.begin(), problems.end(), [&](const ContentProblem& p) {
            return p.file == f.relative && !p.place.empty();
        });
        EXPECT_TRUE(located) << f.relative << ": " << was.dump() << " made " << number.dump()
                             << " passes check";
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, ContentFuzz, ::testing::Range(0, kShards));

} // namespace
} // namespace sinkhole::app
