/*
 * Checks which scene a boot script opens for a given content of the store. Each test builds a
 * scene list with the boot object at index 0 and plain levels after it, fills the store, loads
 * scene 0 and runs frames until the script's own load has happened. The store must be filled
 * before that load, since the boot script reads it as it runs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "flow/boot.h"
#include "flow_fixture.h"

using namespace sinkhole;

namespace {
// Index 0 boots and the levels take 1 to `levels`, so five levels make a scene count of 6.
template <class Boot> void AddScenes(test::FlowWorld& t, int levels) {
    t.scenes.scenes.push_back([](World& w) { w.CreateObject("Boot").AddComponent<Boot>(); });
    for (int i = 1; i <= levels; ++i)
        t.scenes.scenes.push_back([](World& w) { w.CreateObject("Level"); });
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
    // With six scenes, 9 lies past the last index 5, so the scene comes from "ThisLevel".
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
    // The requested load ends the first frame; the boot scene then runs in the second and opens
    // its level.
    t.Frames(2);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_EQ(t.store->GetInt("levelNo"), 7);
}

// A stored level the rules never write once made the boot scene load itself every frame.
TEST(LevelLoader, StoredValuesOutsideTheRulesOpenOneLevelOnceWithOneWarning) {
    const std::function<void(Store&)> stores[] = {
        [](Store& s) { s.SetInt("Level", 0); },
        [](Store& s) { s.SetString("Level", "three"); },
        [](Store& s) { s.SetInt("Level", 6); }, // the scene count, with no "ThisLevel"
        [](Store& s) {
            s.SetInt("Level", 40);
            s.SetInt("ThisLevel", 99);
        },
    };
    for (const auto& fill : stores) {
        test::FlowWorld t;
        AddScenes<LevelLoader>(t, 5);
        fill(*t.store);
        ASSERT_TRUE(t.world.LoadNow(0));
        // Ten frames leave room for a boot scene that reloads itself to show up in the load count.
        t.Frames(10);
        EXPECT_GE(t.world.activeSceneIndex(), 1);
        EXPECT_LT(t.world.activeSceneIndex(), 6);
        EXPECT_EQ(t.world.sceneLoads(), 2) << "the boot scene, then one level";
        size_t warnings = 0;
        for (const LogLine& l : t.log->lines)
            warnings += l.level == LogLevel::Warning && l.text.find("stored \"") != std::string::npos;
        EXPECT_EQ(warnings, 1u);
    }
}
