// What outlives a scene load of the shipped game: the analytics bridge, and nothing else of its level.
#include <gtest/gtest.h>

#include <sstream>

#include "app/run/runner.h"
#include "flow/ga_script.h"
#include "social/face_book_script.h"
#include "support/temp_folder.h"

namespace sinkhole::app {

TEST(SceneLoads, ALevelLoadedSecondHasOneSocialBridgeAndTheFirstAnalyticsBridge) {
    test::TempFolder tmp;
    RunOptions o;
    o.contentRoot = DefaultLevelsDir();
    o.dataDir = tmp / "data";
    o.scene = 1; // a level is the first scene loaded
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    ASSERT_TRUE(started) << err.str();
    const std::unique_ptr<app::Run> run = std::move(started).value();
    World& world = run->world();
    run->Step();
    GAScript* bridge = GAScript::Instance.get();
    ASSERT_NE(bridge, nullptr);
    for (int load = 0; load < 2; ++load) {
        world.RequestLoad(load == 0 ? 2 : 1);
        run->Step();
        run->Step();
        EXPECT_EQ(world.FindObjectsOfType<FaceBookScript>().size(), 1u) << "after load " << load + 1;
        EXPECT_EQ(world.FindObjectsOfType<GAScript>().size(), 1u);
        EXPECT_EQ(GAScript::Instance.get(), bridge) << "the first bridge survives every load";
    }
}

} // namespace sinkhole::app
