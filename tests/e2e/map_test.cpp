// The level map: `sinkhole map` writes a PNG of the asked size, and the picture of a shipped level
// shows each gate in the colour of its kind (adding or taking) where the gate stands.
#include <gtest/gtest.h>

#include "app/run/session.h"
#include "app/tools/map_command.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole;
using namespace sinkhole::e2e;

namespace {

// Checks the level map from two sides. The first test runs the command and reads the size out of
// the PNG's header; the second opens a session inside this process and draws the map from its
// world, so that pixels can be compared with the expected colours without decoding a file.
const std::string kShippedLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/../../levels";

TEST(LevelMap, TheCommandWritesAPictureOfTheAskedSize) {
    TempFolder tmp;
    const std::filesystem::path out = tmp.path() / "map.png";
    const RunResult r = RunSinkhole(
        {"map", "--levels", kShippedLevels, "--scene", "2", "--size", "300x500", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string png = ReadText(out);
    // The height field ends at byte 24, so the reads below need at least that many.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the high byte first: 300 is the bytes 0, 0, 1, 44, or 256 + 44. The
    // casts keep bytes above 127 from turning negative.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 300u); // the header chunk's width and height
    EXPECT_EQ(be32(20), 500u);

    const RunResult bad =
        RunSinkhole({"map", "--levels", kShippedLevels, "--scene", "99", "--out", out.string()});
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
}

TEST(LevelMap, AGateShowsInItsColourWhereItStands) {
    TempFolder tmp;
    const Result<std::unique_ptr<app::Session>> session =
        app::Session::Open(app::SessionConfig{tmp.path(), kShippedLevels, 540, 960, 1, true});
    ASSERT_TRUE(session) << session.error();
    const Result<Done> begun = (*session)->Begin(1);
    ASSERT_TRUE(begun) << begun.error();
    World& world = (*session)->world();
    world.HeadlessFrame();
    // Drawn after the frame, with no further frame before the positions are read, so picture and
    // world agree.
    const app::LevelMap map = app::DrawLevelMap(world, "gates", 720, 1280);

    int gates = 0;
    std::vector<const GameObject*> walk(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        // Children are pushed before the Door test, so the `continue` below does not cut off the
        // subtree of an object without a door.
        for (const Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
        Component* door = o->GetComponentByTypeName("Door");
        if (!door) continue;
        ++gates;
        const Value points = door->type().FindField("Points")->read(*door);
        // Zero points count as adding.
        const Color want =
            app::MapColor(std::get<float>(points) >= 0 ? app::MapKind::GateAdds : app::MapKind::GateTakes);
        const Vec2 p = map.ToPixel(o->transform().position());
        const Color got = map.canvas.At(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(got.r, want.r, 0.02f) << o->name() << " at " << p.x << ", " << p.y;
        EXPECT_NEAR(got.g, want.g, 0.02f) << o->name();
        EXPECT_NEAR(got.b, want.b, 0.02f) << o->name();
    }
    // Without this the loop could find no gates and pass.
    EXPECT_GE(gates, 4) << "level 1 has two pairs of gates";
}

} // namespace
