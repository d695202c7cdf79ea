/*
 * Checks that settled poses, kept in a file beside the scene, replace the places of the objects
 * they name only while the scene's objects are the ones they were settled from. A temporary root
 * is opened with a Placement, loaded, and the cubes' local positions are compared; CheckContent
 * runs on the same folder to see the same state reported as problems. A poses file carries a hash
 * of the scene's objects, so a test first opens the scene to get the hash and only then writes the
 * file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/test_types.h"
#include "support/expect_near.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

using ::testing::HasSubstr;

// Two cubes of a field that is turned and moved, so that the poses are local to a parent.
const char* kScene = R"({"settled": "settled/s.json", "objects": [
    {"name": "Field", "position": [0, 0, 10], "rotation": [0, 90, 0], "children": [
        {"name": "Cube", "repeat": {"count": 2, "start": [0, 1, 0], "step": [1, 0, 0]}}]}]})";
// The key of a pose. The index in brackets is that of the JSON entry, which both cubes share, so
// the copy's name has to tell them apart.
const char* kSecondCube = "objects[0](Field).children[0](Cube (1))";

// Opening and loading are separate steps here, because some tests expect the load to fail and then
// read the world's error.
struct Opened {
    std::unique_ptr<Content> content;
    TestWorld tw;
    Opened(const std::filesystem::path& root, const TypeRegistry& types, Placement placement) {
        auto opened = Content::Open(root, types, placement);
        if (!opened) {
            ADD_FAILURE() << opened.error().front().Line();
            return;
        }
        content = std::move(opened).value();
        tw.world.SetSceneSource(&content->source());
    }
    bool Load() { return tw.world.LoadNow(0).ok(); }
    // Dereferences the lookup directly, so call it only after Load has returned true, and with an
    // index the scene has.
    Transform& Cube(int i) { return At(tw.world, "Field/Cube (" + std::to_string(i) + ")")->transform(); }
};

// File and place must match in full, the message only in part, so its wording may change around
// the fragment.
bool HasProblem(const std::vector<ContentProblem>& problems, const std::string& file,
                const std::string& place, const std::string& fragment) {
    for (const ContentProblem& p : problems)
        if (p.file == file && p.place == place && p.message.find(fragment) != std::string::npos) return true;
    return false;
}

std::string Lines(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (const ContentProblem& p : problems)
        out += p.Line() + "\n";
    return out;
}

TEST(SettledPoses, ReplaceThePlacesOfTheObjectsTheyWereSettledFromOnly) {
    TypeRegistry types = TestTypes();
    TempContent c({{"build.json", R"({"scenes": ["scenes/s.json"]})"}, {"scenes/s.json", kScene}});
    {
        // Before the first settling the scene loads as placed; check says the poses are missing.
        Opened o(c.root, types, Placement::Settled);
        ASSERT_TRUE(o.Load());
        // Start (0, 1, 0) plus one step of (1, 0, 0). The position is local, so the field's own
        // turn and place do not enter.
        ExpectNear(o.Cube(1).localPosition(), {1, 1, 0});
        EXPECT_TRUE(
            HasProblem(CheckContent(c.root, types), "scenes/s.json", "settled", "run sinkhole settle"));
        const Quat turned = QuatFromEuler({0, 30, 0});
        // Only the second cube gets a pose. The hash comes from the content just opened, which
        // ties the file to these objects.
        ASSERT_TRUE(WriteSettledPoses(c.root / "settled/s.json", "s", o.content->objectsHash(0),
                                      {{kSecondCube, {1, 0.25f, 0.5f}, turned}}));
    }
    EXPECT_EQ(CheckContent(c.root, types).size(), 0u) << Lines(CheckContent(c.root, types));
    {
        Opened o(c.root, types, Placement::Settled);
        ASSERT_TRUE(o.Load());
        ExpectNear(o.Cube(1).localPosition(), {1, 0.25f, 0.5f});
        // The angles have gone through a quaternion and a text file and back, hence the wider
        // tolerance.
        ExpectNear(o.Cube(1).localEulerAngles(), {0, 30, 0}, 1e-3f);
        ExpectNear(o.Cube(0).localPosition(), {0, 1, 0}); // not in the file: where the scene puts it
    }
    {
        // What `sinkhole settle` loads: the scene's own places.
        Opened o(c.root, types, Placement::Designed);
        // The poses file exists and matches by now, so this position shows that Designed passes
        // over it.
        ASSERT_TRUE(o.Load());
        ExpectNear(o.Cube(1).localPosition(), {1, 1, 0});
    }
    // An edited scene no longer takes poses settled from other objects, and check says so.
    std::string moved = kScene;
    // The text replaced is 9 characters long and occurs once in kScene, as the step of the repeat.
    // With a step of 2 the second cube belongs at x 2, and the objects no longer have the stored
    // hash.
    moved.replace(moved.find("[1, 0, 0]"), 9, "[2, 0, 0]");
    c.folder.Write("scenes/s.json", moved);
    Opened o(c.root, types, Placement::Settled);
    ASSERT_TRUE(o.Load());
    ExpectNear(o.Cube(1).localPosition(), {2, 1, 0});
    EXPECT_TRUE(HasProblem(CheckContent(c.root, types), "scenes/s.json", "settled",
                           "other objects than the scene's"));
}

// A poses file for other objects is merely left out and the scene still loads, but a malformed one
// makes the load fail. Each case expects that failure as well as a problem with its file and
// place.
TEST(SettledPoses, BrokenPosesFilesAreLocatedProblems) {
    TypeRegistry types = TestTypes();
    std::string hash;
    {
        TempContent c({{"build.json", R"({"scenes": ["scenes/s.json"]})"}, {"scenes/s.json", kScene}});
        Opened o(c.root, types, Placement::Settled);
        // Taken once and reused, since the cases that need it write the same scene.
        hash = o.content->objectsHash(0);
    }
    // Wraps the entries in a file with the right hash, so that a case fails because of its entries
    // and not because the poses belong to other objects.
    const auto poses = [&](const std::string& entries) {
        return "{\"objects\": \"" + hash + "\", \"poses\": {" + entries + "}}";
    };
    const std::string cube = std::string("\"") + kSecondCube + "\": ";
    // An empty scene text stands for kScene. The first case names Cube (7), while a repeat count
    // of 2 makes only Cube (0) and Cube (1).
    const struct {
        const char* what;
        std::string file;  // settled/s.json
        std::string scene; // scenes/s.json, when not kScene
        const char* problemFile;
        std::string place;
        const char* fragment;
    } cases[] = {
        {"no such place",
         poses("\"objects[0](Field).children[0](Cube (7))\": {\"position\": [0, 0, 0], "
               "\"quaternion\": [1, 0, 0, 0]}"),
         "", "settled/s.json", "poses.objects[0](Field).children[0](Cube (7))", "no object of the scene"},
        {"a position of two numbers", poses(cube + R"({"position": [0, 0], "quaternion": [1, 0, 0, 0]})"), "",
         "settled/s.json", std::string("poses.") + kSecondCube, "expected {\"position\""},
        {"no rotation", poses(cube + R"({"position": [0, 0, 0], "quaternion": [0, 0, 0, 0]})"), "",
         "settled/s.json", std::string("poses.") + kSecondCube + ".quaternion", "length 1"},
        {"not a poses file", "[1, 2]", "", "settled/s.json", "file", "expected {\"objects\""},
        {"a scene that names no path", "{}", R"({"settled": 3, "objects": []})", "scenes/s.json", "settled",
         "expected the path"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempContent c({{"build.json", R"({"scenes": ["scenes/s.json"]})"},
                       {"scenes/s.json", k.scene.empty() ? kScene : k.scene},
                       {"settled/s.json", k.file}});
        const auto problems = CheckContent(c.root, types);
        EXPECT_TRUE(HasProblem(problems, k.problemFile, k.place, k.fragment)) << Lines(problems);
        Opened o(c.root, types, Placement::Settled);
        EXPECT_FALSE(o.Load());
        // The load error has to name the file at fault: the poses file for a bad pose, the scene
        // for a bad path to it.
        EXPECT_THAT(o.tw.world.loadError().value_or(""), HasSubstr(k.problemFile));
    }
}

} // namespace
} // namespace sinkhole::test
