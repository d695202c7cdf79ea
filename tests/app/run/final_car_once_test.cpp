// A duel level that brings more batteries than the final car has sockets, played in process by the
// collecting autopilot from its load to its win panel: the car opens once, so the duel that follows
// is not started again over itself. Looked at frame by frame through the registered single instances.
#include <gtest/gtest.h>

#include <sstream>

#include "app_fixture.h"
#include "finales/enemy_fight.h"
#include "finales/transformer_fight.h"
#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/anim/anim.h"
#include "platform/camera/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/components.h"
#include "source_paths.h"

using namespace sinkhole;

namespace {

constexpr int kFiveThings = 1, kFourThings = 2; // the finale fixture's won and lost duels
constexpr int kPlenty = 3;                      // the finale fixture's scene with 160 cubes and five sockets

TEST(FinalCarOnce, ADuelWithBatteriesToSpareStartsOnceAndEndsClean) {
    test::TempFolder tmp{"final-car-once"};
    app::RunOptions o = test::RunIn(std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "finale", tmp / "data");
    o.scene = kPlenty;
    o.autopilot = "collect";
    o.until = {{app::UntilCondition::Kind::Result}};
    o.seconds = 120;
    o.events = tmp / "events.jsonl";
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    ASSERT_TRUE(started) << err.str();
    const std::unique_ptr<app::Run> run = std::move(started).value();

    int hintShown = 0;
    bool hintWas = false, carSwapped = false, cameraReturned = false;
    while (run->Step()) {
        const HoleManager& round = *HoleManager::Instance;
        const bool hint = round.TapToFight->activeInHierarchy();
        hintShown += hint && !hintWas;
        hintWas = hint;
        // From the car swap of the won duel on, the fight is over: nothing of it comes back.
        if (!carSwapped && Collector::instance->Car && round.lastCam->enabled()) carSwapped = true;
        cameraReturned |= carSwapped && round.endCam->enabled();
    }
    ASSERT_EQ(run->Finish(err), 0) << err.str();
    ASSERT_EQ(run->watch().levels().back().result, "win");
    EXPECT_EQ(Collector::instance->LastBattriesCount, 160);
    EXPECT_EQ(Collector::instance->i, 161) << "the battery steps keep their count";

    const HoleManager& round = *HoleManager::Instance;
    const Collector& collector = *Collector::instance;
    EXPECT_EQ(hintShown, 1) << "TAP TO FIGHT! came back";
    EXPECT_FALSE(cameraReturned) << "the duel camera returned over the last car's";
    EXPECT_FALSE(round.FightCanvas->activeInHierarchy()) << "the fight bars stayed up";
    EXPECT_FALSE(collector.Bot->enabled()) << "the player's robot stayed up after the car swap";
    EXPECT_TRUE(round.lastCam->enabled());
    EXPECT_FALSE(round.endCam->enabled());
    // The broken enemy robot lies where it was knocked, not where it walked in to fight.
    const float fromWalkIn = glm::distance(collector.EnemyToBot->transform().position(), collector.EnemyMove);
    EXPECT_GT(fromWalkIn, 3.0f);

    int carOpenings = 0;
    for (const std::string& line : test::Lines(tmp / "events.jsonl"))
        carOpenings += line.find(R"("type":"finale")") != std::string::npos &&
                       line.find(R"("phase":"car_open")") != std::string::npos;
    EXPECT_EQ(carOpenings, 1);
}

// The duel reads as it plays: every beat moves one of the two robots' bars, and the tap prompt goes at
// the first tap and stays away.
TEST(DuelReadability, EveryBeatMovesABarAndThePromptGoesAtTheFirstTap) {
    for (const int scene : {kFiveThings, kFourThings}) {
        SCOPED_TRACE(scene);
        test::TempFolder tmp{"duel-readability"};
        app::RunOptions o =
            test::RunIn(std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "finale", tmp / "data");
        o.scene = scene;
        o.autopilot = "collect";
        o.until = {{app::UntilCondition::Kind::Result}};
        o.seconds = 120;
        std::ostringstream err;
        auto started = app::Run::Start(o, err);
        ASSERT_TRUE(started) << err.str();
        const std::unique_ptr<app::Run> run = std::move(started).value();
        std::vector<std::pair<float, float>> barsAtBeat; // (player's, enemy's) when each beat is taken
        bool promptAfterTap = false;
        while (run->Step()) {
            const Collector& collector = *Collector::instance;
            const auto* player = collector.FightPlayer->GetComponent<TransformerFight>();
            const auto* enemy = collector.EnemyToBot->gameObject().GetComponent<EnemyFight>();
            if (!player->enabled()) continue;
            promptAfterTap |= player->click > 0 && HoleManager::Instance->TapToFight->activeInHierarchy();
            if (static_cast<int>(barsAtBeat.size()) < player->click)
                barsAtBeat.emplace_back(enemy->PlayerBar->fillAmount, player->EnemyBar->fillAmount);
        }
        ASSERT_EQ(run->Finish(err), 0) << err.str();
        EXPECT_FALSE(promptAfterTap);
        ASSERT_GE(barsAtBeat.size(), 10u);
        // Between one beat's tap and the next, the beat's blow lands on one bar or the other.
        for (size_t k = 1; k < 10; ++k)
            EXPECT_NE(barsAtBeat[k], barsAtBeat[k - 1]) << "beat " << k - 1 << " moved no bar";
    }
}

} // namespace
