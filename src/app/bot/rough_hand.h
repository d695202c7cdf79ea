#pragma once
/// What a person's reactions and hand make of the autopilot's choices in its `rough` mode. A choice
/// is acted on 250 ms of unscaled game time after the look it was made from; each new move overshoots
/// the place chosen and is corrected back over a few tenths of a second, and the hand wobbles about
/// it all the time. How far it overshoots and how much and how fast it wobbles are drawn from the
/// run's seed, once for the run and again a little for every move, so the same seed plays the same
/// way and another seed plays like another person.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/core/random.h"

namespace sinkhole::app {

class RoughHand {
public:
    /// Seconds between a look at the road and the hand acting on it.
    static constexpr double kReaction = 0.25;

    explicit RoughHand(uint64_t seed);
    /// Forgets every choice (a new scene: nothing seen before it counts).
    void Forget();
    /// A choice of where to head across the road (world units), made at `now` from what was on the
    /// screen then. Choices come in order of time.
    void Chose(double now, float target);
    /// Where the hand heads at `now` with the runner at `x`: the latest choice made `kReaction` or
    /// more ago, with its overshoot and the wobble; none until a choice is that old.
    std::optional<float> Aim(double now, float x);

private:
    struct Choice {
        double at = 0;
        float target = 0;
    };
    // Choices come every few physics steps; the reaction time spans a handful of them.
    std::array<Choice, 16> choices_{};
    int newest_ = -1;
    int count_ = 0;

    Random random_;
    float overshoot_;    ///< of the distance to a new place, past it
    float wobble_;       ///< world units either way
    float wobblePeriod_; ///< seconds
    float wobblePhase_;  ///< radians

    std::optional<float> actedOn_; ///< the choice the hand is carrying out
    float kick_ = 0;               ///< the overshoot of the move now under way
    double movedAt_ = 0;
};

} // namespace sinkhole::app
