#pragma once
/// `sinkhole play`: the game in a window, on the real clock, with mouse, touch, keys and sound.
#include <iosfwd>

#include "app/cli/options.h"

namespace sinkhole::app {

/// What `PlayInWindow` returns when no window can be shown (no display, or no OpenGL 3.3): the caller
/// prints one line and falls back to the headless autopilot run. Never an exit status of a run.
inline constexpr int kNoWindow = -1;

/// Opens a resizable window of options.width x options.height and plays until the window is closed
/// or the run stops (`--seconds`, `--until`). Frames run on the real clock and are presented at the
/// display's refresh (vsync; where the display refuses it, capped at the game's target frame rate).
/// Escape, a lost focus (after the window first had it) or minimising (on the web: the tab hidden)
/// pauses: the game stands still under a "PAUSED" card and the loop waits for events; a press or a key
/// goes on, a second Escape quits (not on the web), as does the window's close button. Keys of the
/// window itself: F11 full screen, F3 the debug overlay, F5 reloads the level from the content files,
/// F9 and F10 switch sound and music (kept in the settings file). With `--watch` the content is looked
/// at four times a second and the level reloads when a file changed; content that does not load is
/// shown over the game until it is mended. With `--replay` the window shows the recorded session at its
/// recorded pace and takes no input. Returns the run's exit status, or `kNoWindow` before anything ran.
int PlayInWindow(const RunOptions& options, std::ostream& out, std::ostream& err);

} // namespace sinkhole::app
