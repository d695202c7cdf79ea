#include <gtest/gtest.h>

#include <sstream>

#include "app/run/session.h"
#include "app/tools/settle_command.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "support/temp_folder.h"

namespace sinkhole::test {
namespace {

// A cube dropped from 1 above a ground box, and a ball beside the ground that falls for longer than the
// settling may take: only the cube comes to rest.
const char* kScene = R"({"settled": "settled/s.json", "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": {"BoxCollider": {"size": [20, 1, 20]}}},
    {"name": "Cube", "position": [0, 1, 0], "components": {"Rigidbody": {}, "BoxCollider": {"size": [0.5, 0.5, 0.5]}}},
    {"name": "Faller", "position": [40, 0, 0], "components": {"Rigidbody": {}, "SphereCollider": {"radius": 0.3}}}]})";

struct Level {
    TempFolder folder{"sinkhole-settle"};
    Level() {
        folder.Write("build.json", R"({"scenes": ["scenes/s.json"]})");
        folder.Write("scenes/s.json", kScene);
    }
    int Settle(double seconds = 3) {
        std::ostringstream out, err;
        const int status = app::SettleCommand({folder.path(), seconds}, out, err);
        EXPECT_EQ(err.str(), "");
        return status;
    }
};

TEST(Settle, WritesWhereTheItemsComeToRestAndLevelsStartThereAsleep) {
    Level level;
    ASSERT_EQ(level.Settle(), 0);
    const std::string poses = level.folder.Read("settled/s.json");
    EXPECT_NE(poses.find("objects[1](Cube)"), std::string::npos) << poses;
    EXPECT_EQ(poses.find("Faller"), std::string::npos) << "still falling when the settling stopped";

    // Settling starts from the scene's own places every time, so a second run writes the same file.
    ASSERT_EQ(level.Settle(), 0);
    EXPECT_EQ(level.folder.Read("settled/s.json"), poses);

    const TempFolder data{"sinkhole-settle-data"};
    const Result<std::unique_ptr<app::Session>> session =
        app::Session::Open(app::SessionConfig{data.path(), level.folder.path()});
    ASSERT_TRUE(session) << session.error();
    ASSERT_TRUE((*session)->Begin(0));
    World& w = (*session)->world();
    const Transform& cube = w.roots()[1]->transform();
    EXPECT_NEAR(cube.position().y, 0.25f, 1e-3f);
    // It starts asleep where it was found at rest and stays there until something wakes it.
    const Vec3 settled = cube.position();
    for (int frame = 0; frame < 5; ++frame)
        w.HeadlessFrame();
    EXPECT_TRUE(cube.gameObject().GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(cube.position(), settled);
}

// A scene that does not load is said, with the settling's exit status for bad input.
TEST(Settle, ASceneThatDoesNotLoadIsSaid) {
    Level level;
    level.folder.Write("scenes/s.json", R"({"settled": "settled/s.json", "objects": [
        {"name": "Odd", "components": {"NoSuchComponent": {}}}]})");
    std::ostringstream out, err;
    EXPECT_EQ(app::SettleCommand({level.folder.path(), 3}, out, err), 2);
    EXPECT_NE(err.str().find("scenes/s.json:objects[0](Odd).components.NoSuchComponent"), std::string::npos)
        << err.str();
}

} // namespace
} // namespace sinkhole::test
