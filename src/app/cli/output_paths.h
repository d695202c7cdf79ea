#pragma once
/// Whether a file named for output (`--report`, `--events`, `--log`, `--record`, `--out`) is one the
/// program may write: in a folder that exists, not a folder itself, and never one of the data
/// folder's own files (the store, the settings, the service logs), which hold the player's progress.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sinkhole::app {

/// The one line that refuses `file` for `option`, or nothing when it may be written. `dataDir` is the
/// data folder of the run, when it has one.
std::optional<std::string> OutputPathProblem(std::string_view option, const std::filesystem::path& file,
                                             const std::optional<std::filesystem::path>& dataDir);

} // namespace sinkhole::app
