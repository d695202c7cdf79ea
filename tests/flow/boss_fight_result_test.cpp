// How a boss level ends: the first fighter to die decides, through the round controller's panels.
#include <gtest/gtest.h>

#include "flow/boss_fight_result.h"
#include "flow/flow_fixture.h"
#include "flow/game_events.h"
#include "flow/hole_manager.h"

using sinkhole::GameObject;
using sinkhole::Ref;

TEST(BossFightResult, TheFirstDeathShowsItsPanelAndNothingAfterChangesIt) {
    struct Case {
        const char* what;
        // Names of scene objects; each is looked up and raised as dead, so a name must exist in
        // the scene built below.
        std::vector<const char*> deaths; // in order
        bool win;
        bool lose;
    };
    for (const Case& c : {Case{"boss first", {"Boss", "Player"}, true, false},
                          Case{"player first", {"Player", "Boss"}, false, true},
                          Case{"someone else", {"Stranger"}, false, false}}) {
        // Each case gets its own world, so a fight decided in one row cannot carry over to the
        // next.
        sinkhole::test::FlowWorld t;
        t.scenes.scenes.push_back([](sinkhole::World& w) {
            GameObject& win = w.CreateObject("Win_Panel");
            GameObject& lose = w.CreateObject("Lose_Panel");
            // Both panels start off, so an active one at the end can only have been shown during
            // the fight.
            win.SetActive(false);
            lose.SetActive(false);
            sinkhole::HoleManager& round =
                w.CreateObject("HoleManager").AddComponent<sinkhole::HoleManager>();
            round.Win_Panel = Ref<GameObject>(&win);
            round.Lose_Panel = Ref<GameObject>(&lose);
            GameObject& boss = w.CreateObject("Boss");
            GameObject& player = w.CreateObject("Player");
            // Neither fighter's reference points here, so this death must leave both panels off.
            w.CreateObject("Stranger");
            sinkhole::BossFightResult& result =
                w.CreateObject("Result").AddComponent<sinkhole::BossFightResult>();
            result.Boss = Ref<sinkhole::Transform>(&boss.transform());
            result.Player = Ref<sinkhole::Transform>(&player.transform());
        });
        ASSERT_TRUE(t.world.LoadNow(0));
        // The scene runs a frame before the first death, so its components are up when the event
        // is raised.
        t.Frames(1);
        for (const char* name : c.deaths)
            sinkhole::game_events::OnDead.Raise(t.world.Find(name)->transform());
        sinkhole::HoleManager& round = *sinkhole::HoleManager::Instance;
        // Read after all the deaths: with Boss then Player, the win panel must still be on and the
        // lose panel still off.
        EXPECT_EQ(round.Win_Panel->activeSelf(), c.win) << c.what;
        EXPECT_EQ(round.Lose_Panel->activeSelf(), c.lose) << c.what;
    }
}
