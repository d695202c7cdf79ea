#include <gtest/gtest.h>

#include <set>

#include "flow/level_progression.h"
#include "platform/core/random.h"
#include "platform/store/store.h"

using namespace sinkhole;

TEST(LevelProgression, WorkedSequenceWithSixScenesFromAnEmptyStore) {
    auto store = Store::OpenInMemory();
    Random random(1);
    const int n = 6;
    EXPECT_EQ(SceneToResume(*store, n), 1) << "an empty store opens build index 1";
    // The first pass: each win writes the next build index into "Level" and opens it.
    int scene = 1;
    for (int expected = 2; expected <= 5; ++expected) {
        scene = ChooseNextScene(*store, random, scene, n);
        EXPECT_EQ(scene, expected);
        EXPECT_EQ(store->GetInt("Level"), expected);
        EXPECT_FALSE(store->HasKey("ThisLevel"));
    }
    // Winning scene 5 with "Level" = 5 = N - 1 starts the endless phase.
    scene = ChooseNextScene(*store, random, scene, n);
    EXPECT_EQ(store->GetInt("Level"), 6);
    EXPECT_GE(scene, 2);
    EXPECT_LT(scene, n);
    EXPECT_EQ(store->GetInt("ThisLevel"), scene);
    // Each further win adds one and draws again; the draw never yields 0, 1 or N, and may repeat.
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        scene = ChooseNextScene(*store, random, scene, n);
        drawn.insert(scene);
        EXPECT_EQ(store->GetInt("ThisLevel"), scene);
    }
    EXPECT_EQ(store->GetInt("Level"), 206);
    EXPECT_EQ(drawn, (std::set<int>{2, 3, 4, 5}));
}

TEST(LevelProgression, BootResumesTheLevelInProgressOrTheSceneDrawnLast) {
    struct Case {
        std::optional<int> level, thisLevel;
        int expected;
    };
    const int n = 6;
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1}, // fresh install
        {3, std::nullopt, 3},            // in the first pass
        {5, std::nullopt, 5},            // on the last scene of the list (N - 1)
        {6, 4, 4},                       // endless phase: the drawn scene
        {40, 2, 2},
    };
    for (const Case& c : cases) {
        auto store = Store::OpenInMemory();
        if (c.level) store->SetInt("Level", *c.level);
        if (c.thisLevel) store->SetInt("ThisLevel", *c.thisLevel);
        EXPECT_EQ(SceneToResume(*store, n), c.expected) << "Level " << c.level.value_or(-1);
    }
}

TEST(LevelProgression, WinningTheSecondToLastSceneStaysInTheFirstPass) {
    auto store = Store::OpenInMemory();
    Random random(3);
    store->SetInt("Level", 4);
    EXPECT_EQ(ChooseNextScene(*store, random, 4, 6), 5);
    EXPECT_EQ(store->GetInt("Level"), 5);
}
