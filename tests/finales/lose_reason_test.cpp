// The lose panel says why the level was lost, from what the game shows when the panel comes up.
#include <gtest/gtest.h>

#include "enemies/boss_ai.h"
#include "finales/lose_reason.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

TEST(LoseReason, TheLosePanelNamesWhatEndedTheRun) {
    struct Case {
        const char* what;
        bool finished; ///< the runner crossed the finish line
        bool stoppedAtToy;
        bool boss;
        // A pointer to a member, so the table names the field of LoseReason and the wording is
        // read from the instance under test; a changed default text needs no change here.
        std::string LoseReason::*expected;
    };
    const Case cases[] = {
        {"a saw on the road", false, false, false, &LoseReason::Sawed},
        {"a saw in a boss level", false, false, true, &LoseReason::Sawed},
        {"a toy took the last batteries", false, true, false, &LoseReason::OutOfBatteries},
        {"the duel at the finish", true, false, false, &LoseReason::DuelLost},
        {"the boss at the finish", true, false, true, &LoseReason::BossWon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so a boss or runner from an earlier row cannot decide a later
        // one.
        test::TestWorld t;
        PlayerMovement& runner = t.world.CreateObject("Player").AddComponent<PlayerMovement>();
        runner.isFinish = c.finished;
        runner.movementDoll = c.stoppedAtToy;
        if (c.boss) t.world.CreateObject("Boss").AddComponent<BossAi>();
        GameObject& panel = t.world.CreateObject("Lose_Panel");
        // The panel is off while its parts are added, so that the reason is worked out on the
        // activation below, once the runner's flags, the boss and the label are all in place.
        panel.SetActive(false);
        Text& label = panel.AddComponent<Text>();
        LoseReason& reason = panel.AddComponent<LoseReason>();
        reason.Reason = Ref<Text>(&label);
        panel.SetActive(true);
        EXPECT_EQ(label.text, reason.*c.expected);
        EXPECT_EQ(t.world.faultCount(), 0);
    }
}

} // namespace
} // namespace sinkhole
