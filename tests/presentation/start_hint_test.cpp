// The hint that waits for the first tap hides when the round starts, and only then.
#include <gtest/gtest.h>

#include "flow/hole_manager.h"
#include "presentation/start_hint.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

TEST(StartHint, HidesWhenTheRoundStarts) {
    TestWorld w;
    GameObject& hint = w.world.CreateObject("Hint");
    hint.AddComponent<StartHint>();
    w.Frames(3);
    EXPECT_TRUE(hint.activeSelf());
    HoleManager::OnROundStart.Raise();
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_TRUE(HoleManager::OnROundStart.empty()) << "a hidden hint no longer listens";
}

} // namespace
} // namespace sinkhole::test
