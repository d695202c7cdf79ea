// The rough player's hand: choices reach it 250 ms late, each move swings past its place and settles
// back, and the amounts come from the seed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bot/rough_hand.h"

namespace sinkhole::app {
namespace {

TEST(RoughHand, ActsOnAChoiceOnlyOnceItIs250MillisecondsOld) {
    RoughHand hand(7);
    hand.Chose(1.0, 2.5);
    EXPECT_FALSE(hand.Aim(1.0, 0));
    EXPECT_FALSE(hand.Aim(1.24, 0)) << "a choice younger than the reaction time is not acted on";
    ASSERT_TRUE(hand.Aim(1.25, 0));
    EXPECT_GT(*hand.Aim(1.3, 0), 1.5f);

    // A change of mind to the other side: the hand goes on with the old choice until the new one is
    // as old, then swings the other way.
    hand.Chose(2.0, -2.5);
    EXPECT_GT(*hand.Aim(2.2, 2.5), 1.5f);
    EXPECT_LT(*hand.Aim(2.26, 2.5), -1.5f);

    hand.Forget();
    EXPECT_FALSE(hand.Aim(3.0, 0)) << "after a load nothing seen before it counts";
}

// Over many seeds (the wobble's phase averages out): a move overshoots its place at first and
// settles on it; the same seed plays the same, other seeds play otherwise.
TEST(RoughHand, AMoveOvershootsThenSettlesByAmountsDrawnFromTheSeed) {
    constexpr int kSeeds = 40;
    const auto play = [](uint64_t seed, double at) {
        RoughHand hand(seed);
        hand.Chose(0, 2);
        (void)hand.Aim(0.25, 0); // the move starts with the runner at 0
        return *hand.Aim(at, 0);
    };
    double early = 0, late = 0;
    std::vector<float> aims;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        early += play(seed, 0.3) - 2;
        late += play(seed, 3.25) - 2;
        aims.push_back(play(seed, 0.3));
        EXPECT_EQ(play(seed, 0.3), play(seed, 0.3)) << "seed " << seed;
    }
    EXPECT_GT(early / kSeeds, 0.2) << "past the place, in the direction of the move";
    EXPECT_LT(std::fabs(late / kSeeds), 0.1) << "and back on it once corrected";
    const auto [lo, hi] = std::minmax_element(aims.begin(), aims.end());
    EXPECT_GT(*hi - *lo, 0.5f) << "every seed a hand of its own";
}

} // namespace
} // namespace sinkhole::app
