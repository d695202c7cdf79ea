#pragma once
/// `sinkhole play`: the game in a window, on the real clock, with mouse, touch, keys and sound.
#include <iosfwd>

#include "app/options.h"

namespace sinkhole::app {

/// What `PlayInWindow` returns when no window can be shown (no display, or no OpenGL 3.3): the caller
/// prints one line and falls back to the headless autopilot run. Never an exit status of a run.
inline constexpr int kNoWindow = -1;

/// Opens a resizable window of options.width x options.height and plays until the window is closed
/// or the run stops (`--seconds`, `--until`). Frames run on the real clock, paced to the game's target
/// frame rate; while the window is unfocused (after it first had focus) frames of 0 s keep it drawn but
/// the game still, and while it is minimised (on the web: the tab hidden) the game is still and not drawn.
/// Keys of the window itself: F11 full screen, F3 the debug overlay, F5 reloads the level from the content
/// files, F9 and F10 switch sound and music (kept in the settings file). With `--watch` the content is looked
/// at four times a second and the level reloads when a file changed; content that does not load is shown over
/// the game until it is mended. With
/// `--replay` the window shows the recorded session at its recorded pace and takes no input. Returns
/// the run's exit status, or `kNoWindow` before anything ran.
int PlayInWindow(const RunOptions& options, std::ostream& out, std::ostream& err);

} // namespace sinkhole::app
