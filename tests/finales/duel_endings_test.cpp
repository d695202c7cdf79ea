// The hits the clips deal, the special attacks, and how each duel ends: the enemy robot's break and the
// car's drive to the win panel, the player robot's break and the lose panel. Delayed steps count real
// time, tweens game time: most cases run at a slowed time scale to tell the two apart.
#include <gtest/gtest.h>

#include "duel_fixture.h"

namespace sinkhole::test {
namespace {

TEST(Duel, HitsLowerTheBarsAndTriggerTheReactions) {
    DuelWorld w(DuelWorld::kSockets);
    Image& enemyBar = *w.player->EnemyBar;
    Image& playerBar = *w.enemy->PlayerBar;
    struct Hit {
        void (*deal)(DuelWorld&);
        Animator* DuelWorld::*target;
        const char* reaction;
    };
    const Hit hits[] = {
        {[](DuelWorld& d) { d.player->EnemyHitOne(); }, &DuelWorld::enemyAnim, "HitOne"},
        {[](DuelWorld& d) { d.player->EnemyHitOneOpp(); }, &DuelWorld::enemyAnim, "HitOneOpp"},
        {[](DuelWorld& d) { d.player->EnemyHitTwo(); }, &DuelWorld::enemyAnim, "HitTwo"},
        {[](DuelWorld& d) { d.enemy->PlayerHitOne(); }, &DuelWorld::playerAnim, "HitOne"},
        {[](DuelWorld& d) { d.enemy->PlayerHitTwo(); }, &DuelWorld::playerAnim, "HitTwo"},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.reaction);
        h.deal(w);
        EXPECT_EQ(DuelWorld::TakeTrigger(*(w.*h.target)), h.reaction);
    }
    EXPECT_NEAR(enemyBar.fillAmount, 0.7f, 1e-6f);
    EXPECT_NEAR(playerBar.fillAmount, 0.8f, 1e-6f);
    EXPECT_TRUE(w.player->EnemyHitEffect->isPlaying());
    EXPECT_TRUE(w.enemy->PlayerHitEffect->isPlaying());
}

TEST(Duel, FiveHitsAndTheBreakEmptyTheEnemysBarExactly) {
    DuelWorld w(DuelWorld::kSockets);
    Image& bar = *w.player->EnemyBar;
    for (int i = 0; i < 5; ++i)
        w.player->EnemyHitOne();
    EXPECT_GT(bar.fillAmount, 0.49f);
    w.player->EnemyPieces();
    EXPECT_EQ(bar.fillAmount, 0);
    w.player->EnemyHitTwo(); // further hits leave it empty
    EXPECT_EQ(bar.fillAmount, 0);

    Image& playerBar = *w.enemy->PlayerBar;
    playerBar.fillAmount = 0.05f;
    w.enemy->PlayerHitOne();
    EXPECT_EQ(playerBar.fillAmount, 0);
}

TEST(Duel, PlayersSpecialAttackLeapsZoomsReturnsAndSwitchesToTheLastCamera) {
    DuelWorld w(DuelWorld::kSockets);
    w.Begin();
    for (int c = 0; c < 9; ++c) {
        w.RearmBoth();
        w.Tap();
    }
    w.RearmBoth();
    w.Tap(); // beat 9, time scale 0.8: the leap takes 0.625 real seconds
    Transform& robot = w.player->transform();
    w.RunFor(0.3);
    EXPECT_GT(w.Fov(), 60);
    EXPECT_LT(w.Fov(), 95);
    w.RunFor(0.4);
    EXPECT_FLOAT_EQ(w.Fov(), 95);
    EXPECT_EQ(robot.position(), w.player->AttackMove);
    w.RunFor(0.35); // 1 real second: the zoom back and the return start
    EXPECT_LT(w.Fov(), 95);
    EXPECT_TRUE(w.round->endCam->enabled());
    w.RunFor(1.1); // the return takes 1.25 real seconds at 0.8
    EXPECT_TRUE(w.round->endCam->enabled());
    EXPECT_FALSE(w.round->lastCam->enabled());
    w.RunFor(0.2);
    EXPECT_EQ(robot.position(), w.player->PlayerLastMove);
    EXPECT_FLOAT_EQ(w.Fov(), 60);
    EXPECT_FALSE(w.round->endCam->enabled());
    EXPECT_TRUE(w.round->lastCam->enabled());
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Duel, EnemyPiecesBreaksTheEnemyAndTheCarDrivesToTheWinPanel) {
    DuelWorld w(DuelWorld::kSockets);
    w.Begin();
    w.world.time.timeScale = 0.5f; // the car's 3 s drive then takes 6 real seconds
    TransformerFight& p = *w.player;
    Transform& enemy = w.enemyAnim->transform();
    p.EnemyPieces();
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), "Death");
    w.RunFor(0.75);
    EXPECT_FALSE(p.Pieces->activeSelf());
    EXPECT_TRUE(p.BotEnemy->GetComponent<SkinnedMeshRenderer>()->enabled());
    w.RunFor(0.1); // 0.8 real seconds
    EXPECT_TRUE(p.Pieces->activeSelf());
    EXPECT_FALSE(p.BotEnemy->GetComponent<SkinnedMeshRenderer>()->enabled());
    EXPECT_NE(enemy.position(), p.EnemyPiecesMove); // the knock takes 2 real seconds at 0.5
    w.RunFor(2.1);
    EXPECT_EQ(enemy.position(), p.EnemyPiecesMove);
    EXPECT_TRUE(w.collector->Bot->enabled());
    EXPECT_FALSE(p.lastCar->activeSelf());
    w.RunFor(0.1); // 3 real seconds
    EXPECT_FALSE(w.collector->Bot->enabled());
    EXPECT_FALSE(w.collector->Car->enabled());
    EXPECT_TRUE(p.lastCar->activeSelf());
    EXPECT_FALSE(w.round->FightCanvas->activeSelf());
    w.RunFor(3.4); // 6.45 real seconds: the car still waits
    EXPECT_EQ(p.lastCar->transform().position().z, 10);
    w.RunFor(5.95); // the drive started at 6.5 and runs 6 real seconds
    EXPECT_GT(p.lastCar->transform().position().z, 900);
    EXPECT_FALSE(w.round->Win_Panel->activeSelf());
    w.RunFor(0.15);
    EXPECT_EQ(p.lastCar->transform().position().z, 950);
    EXPECT_TRUE(w.round->Win_Panel->activeSelf());
    EXPECT_FALSE(w.round->Lose_Panel->activeSelf());
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Duel, EnemysSpecialAttackLeapsAndZooms) {
    DuelWorld w(DuelWorld::kSockets - 1);
    w.Begin();
    for (int c = 0; c < 9; ++c) {
        w.RearmBoth();
        w.Tap();
        DuelWorld::TakeTrigger(*w.enemyAnim);
    }
    w.RearmBoth();
    w.Tap();
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), "SplAttack");
    EXPECT_FLOAT_EQ(w.timeScale(), 0.8f);
    w.RunFor(0.7);
    EXPECT_EQ(w.enemy->transform().position(), w.enemy->EnemyLastMove);
    EXPECT_FLOAT_EQ(w.Fov(), 95);
    EXPECT_TRUE(w.round->endCam->enabled()); // no return and no camera switch on this side
}

TEST(Duel, PlayerPiecesBreaksThePlayerAndTheLosePanelFollowsInRealTime) {
    DuelWorld w(DuelWorld::kSockets - 1);
    w.Begin();
    w.world.time.timeScale = 0.5f;
    w.round->endCam->FieldOfView = 95;
    EnemyFight& e = *w.enemy;
    e.Player_Pieces();
    EXPECT_TRUE(e.PlayerPieces->activeSelf());
    EXPECT_FALSE(e.Bot->GetComponent<SkinnedMeshRenderer>()->enabled());
    EXPECT_EQ(e.PlayerBar->fillAmount, 0.5f);
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.playerAnim), ""); // the player's robot gets no death
    w.RunFor(1.95);
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), "");
    EXPECT_FLOAT_EQ(w.Fov(), 95);
    w.RunFor(0.1); // 2 real seconds
    EXPECT_EQ(DuelWorld::TakeTrigger(*w.enemyAnim), "EnemyWin");
    EXPECT_LT(w.Fov(), 95);
    w.RunFor(0.9);
    EXPECT_FALSE(w.round->Lose_Panel->activeSelf());
    w.RunFor(0.1); // 3 real seconds, at half speed
    EXPECT_TRUE(w.round->Lose_Panel->activeSelf());
    EXPECT_FALSE(w.round->Win_Panel->activeSelf());
    EXPECT_EQ(w.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole::test
