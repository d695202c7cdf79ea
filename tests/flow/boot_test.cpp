#include <gtest/gtest.h>

#include "flow/boot.h"
#include "flow_fixture.h"

using namespace sinkhole;

namespace {
template <class Boot> void AddScenes(test::FlowWorld& t, int levels) {
    t.scenes.scenes.push_back([](World& w) { w.CreateObject("Boot").AddComponent<Boot>(); });
    for (int i = 1; i <= levels; ++i) t.scenes.scenes.push_back([](World& w) { w.CreateObject("Level"); });
}
} // namespace

TEST(LevelLoader, EmptyStoreOpensBuildIndexOneAndWritesNothing) {
    test::FlowWorld t;
    AddScenes<LevelLoader>(t, 5);
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(1);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_TRUE(t.store->List().empty());
}

TEST(LevelLoader, EndlessPhaseOpensTheSceneDrawnLast) {
    test::FlowWorld t;
    AddScenes<LevelLoader>(t, 5);
    t.store->SetInt("Level", 9);
    t.store->SetInt("ThisLevel", 3);
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(1);
    EXPECT_EQ(t.world.activeSceneIndex(), 3);
}

TEST(MainMenuScript, FirstStartWritesItsKeysAndEveryStartOpensBuildIndexOne) {
    test::FlowWorld t;
    AddScenes<MainMenuScript>(t, 3);
    t.store->SetInt("Level", 3); // MainMenuScript does not resume the stored level
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(1);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_EQ(t.store->GetInt("lastBuildIndex"), 1);
    EXPECT_EQ(t.store->GetInt("levelNo"), 1);
    t.store->SetInt("levelNo", 7); // a second start must not write again
    t.world.RequestLoad(0);
    t.Frames(2);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_EQ(t.store->GetInt("levelNo"), 7);
}
