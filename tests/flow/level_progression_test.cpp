#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "flow/level_progression.h"
#include "platform/core/random.h"
#include "platform/store/store.h"
#include "support/full_disk.h"
#include "support/temp_folder.h"

using namespace sinkhole;

TEST(LevelProgression, WorkedSequenceWithSixScenesFromAnEmptyStore) {
    auto store = Store::OpenInMemory();
    Random random(1);
    // Six scenes are the indices 0 to 5, with the boot scene at 0.
    const int n = 6;
    EXPECT_EQ(SceneToResume(*store, random, n).scene, 1) << "an empty store opens build index 1";
    // The first pass: each win writes the next build index into "Level" and opens it.
    int scene = 1;
    // Winning 1 gives 2, and so on up to 5, the last index.
    for (int expected = 2; expected <= 5; ++expected) {
        scene = ChooseNextScene(*store, random, scene, n);
        EXPECT_EQ(scene, expected);
        EXPECT_EQ(store->GetInt("Level"), expected);
        // The key stays absent through the first pass; only a draw writes it.
        EXPECT_FALSE(store->HasKey("ThisLevel"));
    }
    // Winning scene 5 with "Level" = 5 = N - 1 starts the endless phase.
    scene = ChooseNextScene(*store, random, scene, n);
    // "Level" goes on counting wins past the list, 5 to 6, so from here on it is no longer an
    // index that can be opened.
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
    // 6 after the first draw plus 200 further wins.
    EXPECT_EQ(store->GetInt("Level"), 206);
    // Equality checks both sides: nothing outside 2 to 5 was drawn, and each of the four did come
    // up.
    EXPECT_EQ(drawn, (std::set<int>{2, 3, 4, 5}));
}

TEST(LevelProgression, BootResumesTheLevelInProgressOrTheSceneDrawnLast) {
    struct Case {
        // An empty optional leaves the key out of the store, which is not the same as storing 0.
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
        Random random(1);
        const SceneChoice choice = SceneToResume(*store, random, n);
        EXPECT_EQ(choice.scene, c.expected) << "Level " << c.level.value_or(-1);
        EXPECT_EQ(choice.warning, "") << "values the rules write need no warning";
    }
}

TEST(LevelProgression, WinningTheSecondToLastSceneStaysInTheFirstPass) {
    auto store = Store::OpenInMemory();
    Random random(3);
    store->SetInt("Level", 4);
    // 4 + 1 = 5 is still below the count of 6, so the next scene is opened directly and nothing is
    // drawn.
    EXPECT_EQ(ChooseNextScene(*store, random, 4, 6), 5);
    EXPECT_EQ(store->GetInt("Level"), 5);
}

// Values the rules never write: the boot loader never opens the boot scene nor an index outside the
// list, and says once what it found.
TEST(LevelProgression, BootOpensALevelOfTheListWhateverTheStoreHolds) {
    // One is the fallback for a "Level" that is no usable number; Drawn is a new draw for a
    // "Level" at or past the count whose "ThisLevel" cannot be opened.
    enum class Expect { One, Drawn };
    struct Case {
        const char* what;
        std::function<void(Store&)> fill;
        Expect expect;
        const char* warning; // part of the warning
    };
    // Four scenes leave only 2 and 3 to draw from.
    const int n = 4;
    const Case cases[] = {
        {"Level 0", [](Store& s) { s.SetInt("Level", 0); }, Expect::One, "\"Level\" is 0"},
        {"Level -5", [](Store& s) { s.SetInt("Level", -5); }, Expect::One, "\"Level\" is -5"},
        {"Level a string", [](Store& s) { s.SetString("Level", "abc"); }, Expect::One, "a string (abc)"},
        {"Level at the count, no ThisLevel", [](Store& s) { s.SetInt("Level", n); }, Expect::Drawn, "absent"},
        {"Level past the list, ThisLevel 0",
         [](Store& s) {
             s.SetInt("Level", 9);
             s.SetInt("ThisLevel", 0);
         },
         Expect::Drawn, "\"ThisLevel\" is 0"},
        {"ThisLevel 99",
         [](Store& s) {
             s.SetInt("Level", 9);
             s.SetInt("ThisLevel", 99);
         },
         Expect::Drawn, "\"ThisLevel\" is 99"},
        {"ThisLevel -3",
         [](Store& s) {
             s.SetInt("Level", 9);
             s.SetInt("ThisLevel", -3);
         },
         Expect::Drawn, "\"ThisLevel\" is -3"},
        {"a store of a longer list",
         [](Store& s) {
             // Index 7 would exist in a list of eight or more scenes; with four it has to be drawn
             // anew.
             s.SetInt("Level", 30);
             s.SetInt("ThisLevel", 7);
         },
         Expect::Drawn, "\"ThisLevel\" is 7"},
    };
    for (const Case& c : cases) {
        auto store = Store::OpenInMemory();
        c.fill(*store);
        Random random(5);
        const SceneChoice choice = SceneToResume(*store, random, n);
        if (c.expect == Expect::One) {
            EXPECT_EQ(choice.scene, 1) << c.what;
        } else {
            EXPECT_GE(choice.scene, 2) << c.what;
            EXPECT_LT(choice.scene, n) << c.what;
            // Without this write the bad value would stay and each start would warn and draw
            // again.
            EXPECT_EQ(store->GetInt("ThisLevel"), choice.scene)
                << c.what << ": the draw is kept as NextLevel keeps it";
            // The next start resumes the drawn scene without a word.
            Random again(9);
            // The generator has another seed this time, so the same scene must come from the store
            // and not from a repeated draw.
            EXPECT_EQ(SceneToResume(*store, again, n).scene, choice.scene) << c.what;
            EXPECT_EQ(SceneToResume(*store, again, n).warning, "") << c.what;
        }
        // Only a part of the text is compared: the key and the value found, or the word that tells
        // what was there.
        EXPECT_NE(choice.warning.find(c.warning), std::string::npos) << c.what << ": " << choice.warning;
    }
}

TEST(LevelProgression, MenuOpensBuildIndexOneForAStoredIndexOutsideTheList) {
    // Both ends of the range: 0 is the boot scene itself and 4 equals the count, one past the last
    // index 3.
    for (int stored : {0, -2, 4, 50}) {
        auto store = Store::OpenInMemory();
        store->SetInt("lastBuildIndex", stored);
        const SceneChoice choice = MenuSceneToOpen(*store, 4);
        EXPECT_EQ(choice.scene, 1) << stored;
        EXPECT_NE(choice.warning.find("\"lastBuildIndex\" is " + std::to_string(stored)), std::string::npos)
            << choice.warning;
    }
    auto fresh = Store::OpenInMemory();
    EXPECT_EQ(MenuSceneToOpen(*fresh, 4).scene, 1);
    EXPECT_EQ(MenuSceneToOpen(*fresh, 4).warning, "");
    // A first start also writes "levelNo", and does so without a warning, as an empty store is a
    // normal state.
    EXPECT_EQ(fresh->GetInt("levelNo"), 1);
}

// The last scene opened directly (`--scene N`) and won: the endless phase begins inside the list, and
// the next boot resumes at the scene drawn for it, as after a pass through the whole list.
TEST(LevelProgression, WinningTheLastSceneWhileLevelLagsBehindResumesAtTheDrawnScene) {
    for (const std::optional<int> lagging : {std::optional<int>(), std::optional<int>(1)}) {
        SCOPED_TRACE(lagging ? "Level 1" : "an empty store");
        auto store = Store::OpenInMemory();
        if (lagging) store->SetInt("Level", *lagging);
        Random random(2);
        const int next = ChooseNextScene(*store, random, 3, 4);
        EXPECT_GE(next, 2);
        EXPECT_LT(next, 4);
        EXPECT_EQ(store->GetInt("ThisLevel"), next);
        EXPECT_EQ(store->GetInt("Level"), 4);
        EXPECT_EQ(SceneToResume(*store, random, 4).scene, next);
        // The next win counts on from there.
        ChooseNextScene(*store, random, next, 4);
        EXPECT_EQ(store->GetInt("Level"), 5);
    }
}

// The disk filling at any write of a win past the list, a stand-in for the process stopped there: the
// next start finds values these rules wrote, so it resumes without a warning.
TEST(LevelProgression, AWinPastTheListLeavesAPairTheBootTakesWhereverTheDiskFills) {
    const int n = 6;
    for (int room = 0; room < 12; ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " writes");
        test::TempFolder tmp;
        const auto file = tmp.path() / "store.db";
        {
            test::FullDisk disk;
            auto opened = Store::Open(file);
            ASSERT_TRUE(opened) << opened.error();
            Store& store = *opened->store;
            store.SetInt("Level", n - 1);
            Random random(4);
            disk.FillAfter(room);
            testing::internal::CaptureStderr(); // a failure says so; that is the store's to test
            ChooseNextScene(store, random, n - 1, n);
            ChooseNextScene(store, random, 3, n);
            testing::internal::GetCapturedStderr();
        }
        auto reopened = Store::Open(file);
        ASSERT_TRUE(reopened) << reopened.error();
        Random random(7);
        EXPECT_EQ(SceneToResume(*reopened->store, random, n).warning, "");
    }
}
