#pragma once
// Small helpers for the app tests: a copy of a fixture content root to edit, runs stepped to their end.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cli/options.h"
#include "app/run/runner.h"
#include "support/temp_folder.h"

namespace sinkhole::test {

/// Copies tests/fixtures/`fixture` (a content root) to `to`.
void CopyFixture(const std::string& fixture, const std::filesystem::path& to);
/// Options of a quiet headless run on `levels` with its data folder `data`.
app::RunOptions RunIn(const std::filesystem::path& levels, const std::filesystem::path& data);
/// Starts the run and steps it to its end, each frame with `seconds(frame index)` when given (a
/// window's uneven frames), else on the virtual clock; returns the exit status.
int PlayToEnd(const app::RunOptions& o, std::function<float(int)> seconds = {});
/// The lines of a text file.
std::vector<std::string> Lines(const std::filesystem::path& file);
/// The report without `wall_seconds`, the one figure that may differ between two runs of one game.
nlohmann::json ReportOf(const std::filesystem::path& file);
/// Runs a shell command line; its exit status, or -1 when it did not exit (a signal ended it).
int Shell(const std::string& line);
/// The path in single quotes, for a shell command line.
std::string Quoted(const std::filesystem::path& p);

} // namespace sinkhole::test
