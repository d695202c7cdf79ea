#pragma once
// Private to the window: when the window's game is paused, what the window's events do to the pause,
// and how long the loop waits between frames.
#include <SDL2/SDL_events.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sinkhole::app {

/// The pause of a window session. Losing the focus (after the window first had it) or being minimised
/// pauses, and so does Escape; a second Escape quits. While paused the game sees no input: a press
/// (mouse, finger) or a key other than Escape goes on, and that press belongs to the pause alone.
class WindowPause {
public:
    enum class Verdict {
        Game, ///< the event is the game's
        Kept, ///< the pause took it
        Quit  ///< the player asked to quit
    };
    /// Looks at each SDL event before the game does.
    Verdict Handle(const SDL_Event& event);
    bool paused() const { return paused_; }
    /// True once after the pause began or the paused window was exposed: the still picture is due.
    bool TakeRedraw();
    /// The lines of the card shown while paused: the title, then how to go on and how to quit.
    static const std::vector<std::string>& CardLines();

private:
    void Pause();
    bool paused_ = false;
    bool redraw_ = false;
    bool focusedOnce_ = false;
};

/// How the window loop waits for the next frame: with the display's vertical sync the swap itself
/// waits for the display, and a cap a little above the display's rate only stops a loop whose swap
/// returns at once (a display that accepts vsync but does not wait); without vsync the frames are
/// capped at the game's target frame rate.
struct FramePace {
    bool vsync = false;
    int refreshHz = 60; ///< the display's, 60 where it does not say

    /// Seconds from one frame's start to the next's at the earliest.
    double FrameSeconds(int targetFrameRate) const;
};

/// Waits, without spinning, until an SDL event arrives or `timeout` passes.
void WaitForEvent(std::chrono::milliseconds timeout);

} // namespace sinkhole::app
