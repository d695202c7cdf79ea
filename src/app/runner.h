#pragma once
/// `sinkhole run`: the game headless on the virtual clock, with the options of the command line.
#include <iosfwd>

#include "app/options.h"

namespace sinkhole::app {

enum ExitCode { kExitOk = 0, kExitBadInput = 2, kExitUntilNotMet = 3, kExitFaults = 4 };

/// Plays until `--seconds` or an `--until` condition; writes the log, events and report files asked
/// for. Messages for the person go to `err`, level result lines (for `play` without a display) to `out`
/// when `printResults`.
int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err, bool printResults = false);

} // namespace sinkhole::app
