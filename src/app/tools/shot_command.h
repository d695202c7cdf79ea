#pragma once
/// `sinkhole shot`: a picture of the game after a headless run.
#include <filesystem>
#include <iosfwd>

#include "app/cli/options.h"

namespace sinkhole::app {

/// The widest and tallest picture `shot` draws: four of them (the picture, its depth and stencil, the
/// read-back and the PNG rows) stay near a gigabyte.
inline constexpr int kMaxShotSide = 8192;

/// Steps the run on the virtual clock until it stops (so --scene, --input, --autopilot, --seconds and
/// --until apply), draws the last frame offscreen at options.width x options.height and writes it to
/// `out` as PNG. Works in a window system (a hidden window's context) or without one (SDL's offscreen
/// driver on EGL). Returns the run's exit status, or 2 with one line on `err` when no OpenGL 3.3
/// context can be had, the file cannot be written or the size is beyond `kMaxShotSide`.
int TakeShot(const RunOptions& options, const std::filesystem::path& out, std::ostream& err);

} // namespace sinkhole::app
