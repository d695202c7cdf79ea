// The level's title reads the level number the round controller reports.
#include <gtest/gtest.h>

#include "flow/hole_manager.h"
#include "flow/level_title.h"
#include "flow_fixture.h"
#include "platform/ui/components.h"

namespace sinkhole::test {
namespace {

// With 3 in the store the title reads "LEVEL 3", and with the key missing it falls back to "LEVEL
// 1".
TEST(LevelTitle, ShowsTheStoredLevelOrOneWhenAbsent) {
    for (const std::optional<int> stored : {std::optional<int>(3), std::optional<int>()}) {
        SCOPED_TRACE(stored ? *stored : 0);
        FlowWorld w;
        // The number is stored before the round controller is added, so it is there whenever the
        // controller reads it.
        if (stored) w.store->SetInt("Level", *stored);
        w.world.CreateObject("Round").AddComponent<HoleManager>();
        Text& label = w.world.CreateObject("Title").AddComponent<Text>();
        w.world.CreateObject("Hud").AddComponent<LevelTitle>().Label = Ref<Text>(&label);
        w.Frames(1);
        EXPECT_EQ(label.text, stored ? "LEVEL 3" : "LEVEL 1");
    }
}

} // namespace
} // namespace sinkhole::test
