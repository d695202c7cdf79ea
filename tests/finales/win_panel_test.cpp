// The win panel's own lines: what won the level, and the level's best score kept in the store.
#include <gtest/gtest.h>

#include "finales/best_score.h"
#include "finales/win_reason.h"
#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"
#include "player/player_scaler.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

// Nothing hands the panel its facts: the socket count sits on the round controller and the battery
// count on a Collector, and the component finds both itself. The text is checked with no frame
// run, so it has to be written during activation.
TEST(WinReason, TheWinPanelSaysWhatWonTheLevel) {
    struct Case {
        const char* what;
        int sockets;
        int batteries;
        std::string expected;
    };
    const Case cases[] = {
        {"a duel won with batteries to spare", 5, 202, "WON WITH 202 BATTERIES"},
        {"a duel with one socket", 1, 1, "WON WITH 1 BATTERY"},
        {"a boss level has no final car", 0, 40, "THE BOSS IS DOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld t;
        HoleManager& round = t.world.CreateObject("Round").AddComponent<HoleManager>();
        // With zero sockets the list stays empty, which selects the boss line; the 40 batteries
        // then do not show in the text.
        for (int k = 0; k < c.sockets; ++k)
            round.finalBatteriesList.emplace_back(&t.world.CreateObject("Socket"));
        t.world.CreateObject("Collector").AddComponent<Collector>().LastBattriesCount = c.batteries;
        GameObject& panel = t.world.CreateObject("Win_Panel");
        // The panel stays inactive until Reason is set; activated sooner, the component would have
        // no label to write to.
        panel.SetActive(false);
        Text& label = panel.AddComponent<Text>();
        panel.AddComponent<WinReason>().Reason = Ref<Text>(&label);
        panel.SetActive(true);
        EXPECT_EQ(label.text, c.expected);
        EXPECT_EQ(t.world.faultCount(), 0);
    }
}

// One level's wins in turn: the first sets the best, a lower or equal score keeps it, a higher one is a
// new best; another level's best is its own.
TEST(BestScore, EachLevelKeepsItsBestAndSaysWhenItIsBeaten) {
    struct Win {
        int level;
        float score;
        const char* label;
        float bestAfter;
    };
    // Order matters, since each row meets the store the earlier ones left. 285.5 is shown as 285
    // but stored whole; the second 300 only equals the best, so it lacks NEW, as does a level's
    // first score; 301 is measured against level 3's 300, not level 4's 120.
    const Win wins[] = {
        {3, 285.5f, "BEST 285", 285.5f}, {3, 250, "BEST 285", 285.5f}, {3, 300, "NEW BEST 300", 300},
        {3, 300, "BEST 300", 300},       {4, 120, "BEST 120", 120},    {3, 301, "NEW BEST 301", 301},
    };
    const auto store = Store::OpenInMemory();
    for (const Win& w : wins) {
        SCOPED_TRACE(std::to_string(w.level) + ": " + std::to_string(w.score));
        EXPECT_EQ(BestScore::Record(*store, w.level, w.score), w.label);
        EXPECT_FLOAT_EQ(store->GetFloat(BestScore::KeyOf(w.level)), w.bestAfter);
    }
    // The key is spelled out, so a change to KeyOf that would lose sight of bests already saved
    // fails here.
    EXPECT_FLOAT_EQ(store->GetFloat("BestScore4"), 120);
}

TEST(BestScore, TheWinPanelRecordsThePlayersScoreForTheActiveScene) {
    test::TestWorld t;
    const auto store = std::shared_ptr<Store>(Store::OpenInMemory());
    t.world.Provide<Store>(store);
    // An earlier best has to be stored before the panel activates: as a first score, 140 would
    // read BEST 140.
    store->SetFloat(BestScore::KeyOf(t.world.activeSceneIndex()), 100);
    t.world.CreateObject("Player").AddComponent<PlayerScaler>().TotalScore = 140;
    GameObject& panel = t.world.CreateObject("Win_Panel");
    panel.SetActive(false);
    Text& label = panel.AddComponent<Text>();
    panel.AddComponent<BestScore>().Label = Ref<Text>(&label);
    panel.SetActive(true);
    EXPECT_EQ(label.text, "NEW BEST 140");
    EXPECT_FLOAT_EQ(store->GetFloat(BestScore::KeyOf(t.world.activeSceneIndex())), 140);
    EXPECT_EQ(t.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole
