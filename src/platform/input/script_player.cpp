/*
 * Feeds the commands of a parsed script into `Input` frame by frame. Each `Poll` first continues
 * what earlier frames began (`PlayOngoing`), then plays the commands that are due, in order, until
 * one is not yet due or has to wait. A tap, click, key or drag sends its press at once and leaves
 * an entry in `ongoing_`, from which later polls send the moves and the release. The record of
 * presses made in this frame is reset on each poll, so `Poll` must run once per frame.
 */
#include <algorithm>
#include <cstdio>

#include "platform/input/script.h"

namespace sinkhole {
namespace {
// Frame times are sums of float frame steps; a command written at an exact multiple of the step must
// not slip to the next frame by a rounding error.
constexpr double kTimeTolerance = 1e-6;
} // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, ClickResolver resolve, std::string source)
    : commands_(std::move(commands)), resolve_(std::move(resolve)), source_(std::move(source)) {
    // `Poll` stops at the first command that is not due, so it needs time order even from a caller
    // that did not use the parser. Parsed commands are already sorted and keep their order.
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
}

// Playing the last command is not enough: a tap still owes its release, so this stays false until
// `ongoing_` is empty.
bool ScriptPlayer::finished() const {
    return error_.has_value() || (next_ == commands_.size() && ongoing_.empty());
}

// Uses the screen size at the moment of the call: (0.5, 0.25) on a 540 by 960 screen gives (270,
// 240).
Vec2 ScriptPlayer::ToPixels(const Input& input, Vec2 fraction) const {
    return fraction * Vec2(static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
}

void ScriptPlayer::Poll(Input& input, double now) {
    pointerPressedThisFrame_ = false;
    keysPressedThisFrame_.clear();
    if (error_) return;
    // What earlier frames started comes first: it was scheduled before anything due now.
    PlayOngoing(input, now);
    // With the tolerance, a command at 0.5 still plays in a frame that starts at 0.4999995.
    while (next_ < commands_.size() && commands_[next_].time <= now + kTimeTolerance) {
        if (!PlayCommand(input, commands_[next_], now)) break; // it and all after it wait a frame
        // Checked before `next_` advances, so it stays on the command that failed.
        if (error_) return;
        ++next_;
    }
}

// Runs before new commands are played, so an entry is first seen one frame after its press. That
// gap puts the release in a later frame.
void ScriptPlayer::PlayOngoing(Input& input, double now) {
    for (size_t i = 0; i < ongoing_.size();) {
        Ongoing& o = ongoing_[i];
        bool done = false;
        switch (o.op) {
        case ScriptOp::Key:
            input.KeyUp(o.key);
            done = true;
            break;
        case ScriptOp::Drag:
            if (o.releaseNext) {
                input.PointerUp(0);
                done = true;
                break;
            } else {
                // A drag from x 100 to 300 over 2 s that started at 1.0 has f = 0.25 at 1.5, so x
                // is 150. A zero duration jumps straight to the end.
                double f = o.duration > 0 ? (now - o.startedAt) / o.duration : 1.0;
                // Also caps a late frame, so the pointer lands exactly on the end point and never
                // passes it.
                if (f >= 1 - kTimeTolerance) f = 1;
                input.PointerMove(o.from + (o.to - o.from) * static_cast<float>(f));
                // The last move and the release go to separate frames.
                o.releaseNext = f >= 1;
            }
            break;
        default: // the release of a tap or click
            input.PointerUp(0);
            done = true;
        }
        // After an erase the next entry sits at `i`, so the index only advances when nothing was
        // removed.
        if (done)
            ongoing_.erase(ongoing_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Returns false before anything is sent to `input`, so a command that waits can be tried again
// whole in the next frame.
bool ScriptPlayer::PlayCommand(Input& input, const ScriptCommand& c, double now) {
    // One press of the pointer per frame: a second one would merge into the first and be lost.
    const bool presses =
        c.op == ScriptOp::Down || c.op == ScriptOp::Tap || c.op == ScriptOp::Drag || c.op == ScriptOp::Click;
    if (presses && pointerPressedThisFrame_) return false;
    switch (c.op) {
    case ScriptOp::Down:
        input.PointerDown(ToPixels(input, c.from), 0);
        pointerPressedThisFrame_ = true;
        return true;
    case ScriptOp::Move:
        input.PointerMove(ToPixels(input, c.from));
        return true;
    case ScriptOp::Up:
        if (pointerPressedThisFrame_) return false;
        input.PointerUp(0);
        return true;
    case ScriptOp::Tap:
        input.PointerDown(ToPixels(input, c.from), 0);
        pointerPressedThisFrame_ = true;
        ongoing_.push_back({ScriptOp::Tap});
        return true;
    case ScriptOp::Drag: {
        const Vec2 from = ToPixels(input, c.from);
        input.PointerDown(from, 0);
        pointerPressedThisFrame_ = true;
        Ongoing o{ScriptOp::Drag};
        o.from = from;
        o.to = ToPixels(input, c.to);
        // The drag is timed from the frame that pressed, not from the time in the script, so a
        // delayed start does not shorten it.
        o.startedAt = now;
        o.duration = c.duration;
        ongoing_.push_back(o);
        return true;
    }
    case ScriptOp::Key:
        // Only a repeat of the same key waits; different keys can go down in one frame. Of two
        // `key R` at the same time, the second plays a frame later, after the first one's release.
        if (std::find(keysPressedThisFrame_.begin(), keysPressedThisFrame_.end(), c.key.value) !=
            keysPressedThisFrame_.end())
            return false;
        input.KeyDown(c.key);
        keysPressedThisFrame_.push_back(c.key.value);
        ongoing_.push_back({ScriptOp::Key, c.key});
        return true;
    case ScriptOp::Click: {
        // Looked up at play time, so the element need only exist by then. The result is already in
        // pixels and skips `ToPixels`.
        const std::optional<Vec2> at = resolve_ ? resolve_(c.name) : std::nullopt;
        if (!at) {
            char when[32];
            std::snprintf(when, sizeof when, "%.3f", now);
            error_ = source_ + ":" + std::to_string(c.line) + ": click '" + c.name +
                     "': no active interface element of that name at " + when + " s";
            // True means the command need not wait; `Poll` then finds `error_` set and stops.
            return true;
        }
        input.PointerDown(*at, 0);
        pointerPressedThisFrame_ = true;
        ongoing_.push_back({ScriptOp::Click});
        return true;
    }
    }
    return true;
}

} // namespace sinkhole
