// A level whose runner's track stops short of the finish line never ends: the scene is refused by the
// loader and `sinkhole check` alike, naming the runner, its track and the line.
#include <gtest/gtest.h>

#include <string>

#include "flow/flow.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/track/track.h"
#include "player/player.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

struct ReachCase {
    const char* what;
    const char* track;   // the Track object's position and component
    const char* finish;  // where the finish line stands
    const char* problem; // the message, or "" when the runner reaches the line
};

// The line's trigger box is 12 m across and 1 m deep, so its near face lies 0.5 m before its place.
const ReachCase kCases[] = {
    {"a track through the line", R"("components": {"Track": {"points": [[0, 0, 0], [0, 0, 50]]}})",
     R"("position": [0, 0, 40])", ""},
    {"a track that ends short", R"("components": {"Track": {"points": [[0, 0, 0], [0, 0, 30]]}})",
     R"("position": [0, 0, 40])",
     "scenes/s.json:objects[2](Line): the runner objects[1](Runner) cannot reach this finish line: its track "
     "objects[0](Road) ends 9.5 m before the line's trigger box; expected the track to run through it"},
    {"a track that runs beside the line", R"("components": {"Track": {"points": [[20, 0, 0], [20, 0, 80]]}})",
     R"("position": [0, 0, 40])",
     "scenes/s.json:objects[2](Line): the runner objects[1](Runner) cannot reach this finish line: its track "
     "objects[0](Road) passes 14 m beside the line's trigger box; expected the track to run through it"},
    {"a line turned across the track's end",
     R"("components": {"Track": {"points": [[0, 0, 0], [0, 0, 40], [10, 0, 40]]}})",
     R"("position": [10, 0, 40], "rotation": [0, 90, 0])", ""},
    {"local points, moved by their object",
     R"("position": [0, 0, 20], "components": {"Track": {"local": true, "points": [[0, 0, 0], [0, 0, 25]]}})",
     R"("position": [0, 0, 40])", ""},
    {"the same points in world space",
     R"("position": [0, 0, 20], "components": {"Track": {"points": [[0, 0, 0], [0, 0, 25]]}})",
     R"("position": [0, 0, 40])", "ends 14.5 m before"},
};

TEST(FinishReach, ASceneWhoseRunnerCannotReachItsFinishLineIsRefused) {
    TypeRegistry types;
    RegisterTrackTypes(types);
    RegisterPhysicsTypes(types);
    RegisterFlowTypes(types);
    RegisterPlayerTypes(types);
    for (const ReachCase& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempFolder content("sinkhole-reach");
        content.Write("build.json", R"({"scenes": ["scenes/s.json"]})");
        content.Write("scenes/s.json", std::string(R"({"objects": [
            {"name": "Road", "id": "road", )") +
                                           c.track + R"(},
            {"name": "Runner", "id": "runner", "components": {"TrackFollower": {"track": {"ref": "road"}},
                                                              "PlayerMovement": {"sf": {"ref": "runner"}}}},
            {"name": "Line", )" + c.finish +
                                           R"(, "components": {
                "BoxCollider": {"isTrigger": true, "center": [0, 1.5, 0], "size": [12, 3, 1]}, "FinishLine": {}}}]})");
        std::string reach;
        for (const ContentProblem& p : CheckContent(content.path(), types))
            if (p.message.find("cannot reach") != std::string::npos) reach += p.Line();
        EXPECT_NE(reach.find(c.problem), std::string::npos) << reach;
        EXPECT_EQ(reach.empty(), *c.problem == '\0') << reach;

        auto opened = Content::Open(content.path(), types);
        ASSERT_TRUE(opened);
        test::TestWorld tw;
        tw.world.SetSceneSource(&(*opened)->source());
        EXPECT_EQ(tw.world.LoadNow(0).ok(), *c.problem == '\0');
    }
}

} // namespace
} // namespace sinkhole
