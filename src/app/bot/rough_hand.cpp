#include "app/bot/rough_hand.h"

#include <cmath>
#include <numbers>

namespace sinkhole::app {
namespace {
// A change of choice smaller than this is the same move going on, not a new one to overshoot.
constexpr float kNewMove = 0.3f;
// Seconds in which the hand takes back most of an overshoot (it decays by e in this time).
constexpr double kCorrection = 0.3;
} // namespace

RoughHand::RoughHand(uint64_t seed) : random_(seed) {
    // A person's hand, drawn once: some overshoot a little and hold steady, some swing wide.
    overshoot_ = random_.Range(0.15f, 0.5f);
    wobble_ = random_.Range(0.1f, 0.35f);
    wobblePeriod_ = random_.Range(0.8f, 1.8f);
    wobblePhase_ = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
}

void RoughHand::Forget() {
    newest_ = -1;
    count_ = 0;
    actedOn_.reset();
    kick_ = 0;
}

void RoughHand::Chose(double now, float target) {
    newest_ = (newest_ + 1) % static_cast<int>(choices_.size());
    choices_[static_cast<size_t>(newest_)] = {now, target};
    if (count_ < static_cast<int>(choices_.size())) ++count_;
}

std::optional<float> RoughHand::Aim(double now, float x) {
    // The newest choice old enough to have reached the hand.
    const int size = static_cast<int>(choices_.size());
    std::optional<float> due;
    for (int i = 0; i < count_; ++i) {
        const Choice& c = choices_[static_cast<size_t>((newest_ - i + size) % size)];
        if (c.at <= now - kReaction + 1e-9) {
            due = c.target;
            break;
        }
    }
    if (due) {
        if (!actedOn_ || std::fabs(*due - *actedOn_) > kNewMove) {
            // A new move: it swings past the place by a share of the way there, more on some moves.
            kick_ = overshoot_ * random_.Range(0.5f, 1.5f) * (*due - x);
            movedAt_ = now;
        }
        actedOn_ = *due;
    }
    if (!actedOn_) return std::nullopt;
    const double phase = 2 * std::numbers::pi * now / wobblePeriod_ + wobblePhase_;
    return *actedOn_ + kick_ * static_cast<float>(std::exp(-(now - movedAt_) / kCorrection)) +
           wobble_ * static_cast<float>(std::sin(phase));
}

} // namespace sinkhole::app
