#pragma once
/// The command line's run options (shared by play, run and shot) as CLI11 reads them, their checks and
/// conversion into RunOptions, and the `store` tool's hand-read arguments: one definition for the
/// native `sinkhole` and the web build's headless runner.
#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "app/cli/options.h"
#include "platform/core/result.h"

namespace sinkhole::app {

/// What CLI11 collected, before any check.
struct RawRunOptions {
    std::string dataDir, levels, size = "540x960", input, autopilot, until, log, events, report, seed = "1";
    std::string record, replay;
    int scene = 0;
    double seconds = 300;
    bool strict = false, force = false, watch = false;
    CLI::Option* autopilotOption = nullptr;
    CLI::Option* sceneOption = nullptr;
    CLI::Option* secondsOption = nullptr;
};

/// Declares the run options on `app` (a command, or the bare program).
void AddRunOptions(CLI::App& app, RawRunOptions& raw);
/// Checks and converts what CLI11 collected for `command` (run, shot or play); a bad value fails with
/// one line.
Result<RunOptions> Convert(const RawRunOptions& raw, std::string_view command);
/// Checks of single options whose messages say the range as a person would ("at least 1"); CLI11's own
/// range checks print the limits of a double.
CLI::Validator WholeNumberAtLeast(int least);
CLI::Validator PositiveSeconds();
/// `sinkhole store ...` from the whole argument list (argv[1] is "store").
int StoreCommand(int argc, char** argv);

} // namespace sinkhole::app
