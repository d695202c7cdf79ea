#pragma once
/// Whether a file named for output (`--report`, `--events`, `--log`, `--record`, `--out`) is one the
/// program may write: in a folder that exists, not a folder itself, and never one of the data
/// folder's own files (the store, the settings, the service logs), which hold the player's progress.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/result.h"

namespace sinkhole::app {

/// Done when `file` may be written for `option`, else the one line that refuses it. `dataDir` is the
/// data folder of the run, when it has one.
[[nodiscard]] Result<Done> CheckOutputPath(std::string_view option, const std::filesystem::path& file,
                                           const std::optional<std::filesystem::path>& dataDir);

} // namespace sinkhole::app
