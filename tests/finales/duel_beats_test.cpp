// The duel tap by tap: both scripts, beat by beat, as the two sides play them together, with the robots'
// clips re-arming both sides after every beat; taps while a side is busy; the battery test.
#include <gtest/gtest.h>

#include <vector>

#include "duel_fixture.h"

namespace sinkhole::test {
namespace {

struct Beat {
    const char* player; ///< trigger set on the player's robot by this tap ("" none)
    const char* enemy;  ///< trigger set on the enemy's robot
    float timeScale;    ///< right after the tap
};

void PlayScript(int batteries, const std::vector<Beat>& beats, const char* firstLine) {
    DuelWorld w(batteries);
    w.Begin();
    for (size_t c = 0; c < beats.size(); ++c) {
        SCOPED_TRACE("beat " + std::to_string(c));
        w.RearmBoth();
        w.Tap();
        EXPECT_EQ(DuelWorld::TakeTrigger(*w.playerAnim), beats[c].player);
        EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), beats[c].enemy);
        EXPECT_FLOAT_EQ(w.timeScale(), beats[c].timeScale);
        EXPECT_EQ(w.player->click, static_cast<int>(c) + 1);
        EXPECT_EQ(w.enemy->click, static_cast<int>(c) + 1);
        EXPECT_FALSE(w.enemy->Onclick); // the enemy's side never re-arms by itself
        // The first tap hides the hint, on the side that does not attack.
        EXPECT_FALSE(w.round->TapToFight->activeSelf());
        EXPECT_TRUE(w.round->FightCanvas->activeSelf());
    }
    EXPECT_EQ(w.log->CountContaining(firstLine), 1);
    EXPECT_EQ(w.log->CountContaining(batteries >= DuelWorld::kSockets ? "Less" : "More"), 0);
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Duel, WinningScriptTapByTap) {
    PlayScript(DuelWorld::kSockets, // exactly enough batteries
               {
                   {"Punch", "", 0.6f},     // 0: the player punches; the enemy's side hides the hint, "More"
                   {"Kick", "", 0.6f},      // 1
                   {"", "Punch", 0.8f},     // 2: the enemy's first attack
                   {"Punch", "", 0.6f},     // 3
                   {"", "Kick", 0.8f},      // 4
                   {"Kick", "", 0.6f},      // 5
                   {"", "Kick", 0.8f},      // 6
                   {"Punch", "", 0.6f},     // 7
                   {"", "Punch", 0.8f},     // 8: the player's side re-arms at once (checked below)
                   {"SplAttack", "", 0.8f}, // 9: the special attack
                   {"", "", 1},             // 10: counted, nothing more
                   {"", "", 1},             // 11
               },
               "More");
}

TEST(Duel, LosingScriptTapByTap) {
    PlayScript(
        DuelWorld::kSockets - 1, // one battery short
        {
            {"", "Punch", 0.8f}, // 0: "Less" and the enemy punches at once; the player's side hides the hint
            {"", "Kick", 0.8f},  // 1
            {"Punch", "", 0.6f}, // 2
            {"", "Punch", 0.8f}, // 3
            {"Kick", "", 0.6f},  // 4
            {"", "Kick", 0.8f},  // 5
            {"Punch", "", 0.6f}, // 6
            {"", "Punch", 0.8f}, // 7
            {"Kick", "", 0.6f},  // 8
            {"", "SplAttack", 0.8f}, // 9: the enemy's special attack
            {"", "", 1},             // 10
        },
        "Less");
}

TEST(Duel, WinningBeatEightReArmsThePlayersSideAtOnce) {
    DuelWorld w(DuelWorld::kSockets);
    w.Begin();
    for (int c = 0; c <= 8; ++c) {
        w.RearmBoth();
        w.Tap();
        EXPECT_EQ(w.player->Onclick, c == 8) << "beat " << c;
    }
}

TEST(Duel, TapsWhileBusyAreNotCounted) {
    DuelWorld w(DuelWorld::kSockets);
    w.Tap(); // before the finale enables the duel
    EXPECT_EQ(w.player->click, 0);
    w.Begin();
    w.Tap(); // beat 0: the player punches
    ASSERT_EQ(DuelWorld::TakeTrigger(*w.playerAnim), "Punch");
    w.Tap();
    w.Tap(); // both sides busy until the clips re-arm them
    EXPECT_EQ(w.player->click, 1);
    EXPECT_EQ(w.enemy->click, 1);
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.playerAnim), "");
    EXPECT_FLOAT_EQ(w.timeScale(), 0.6f); // the attack's time scale stays until a clip re-arms

    w.player->NormalScale(); // only the player's side re-armed: the enemy's does not count the tap
    EXPECT_FLOAT_EQ(w.timeScale(), 1);
    w.Tap();
    EXPECT_EQ(w.player->click, 2);
    EXPECT_EQ(w.enemy->click, 1);
}

TEST(Duel, ATouchBeginningIsATap) {
    DuelWorld w(DuelWorld::kSockets - 1);
    w.Begin();
    Input& input = w.world.Get<Input>();
    input.TouchBegan(0, Vec2(100, 100));
    w.Frames(1);
    EXPECT_EQ(w.player->click, 1);
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), "Punch");
    w.RearmBoth();
    w.Frames(2); // a finger held down is no new tap
    EXPECT_EQ(w.player->click, 1);
}

TEST(Duel, TheClipsCallsSetTheTimeScale) {
    DuelWorld w(DuelWorld::kSockets);
    w.player->TimeScale();
    EXPECT_FLOAT_EQ(w.timeScale(), 0.5f);
    w.enemy->EnemyNormalScale();
    EXPECT_FLOAT_EQ(w.timeScale(), 1);
    w.player->TimeScale();
    w.player->NormalScale();
    EXPECT_FLOAT_EQ(w.timeScale(), 1);
}

} // namespace
} // namespace sinkhole::test
