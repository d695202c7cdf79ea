#pragma once
// Runs the `sinkhole` executable as an outside check would, and reads what it wrote.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace sinkhole::e2e {

struct RunResult {
    int exitCode = -1;
    std::string output; ///< standard output and standard error together
};

using test::TempFolder;

/// Runs `sinkhole ARGS...` and waits for it; `environment` holds arguments of env(1) for it
/// (`NAME=VALUE`, `-u NAME`).
RunResult RunSinkhole(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
/// Each line of a JSON-lines file.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file);
nlohmann::json ReadJson(const std::filesystem::path& file);
std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);
/// The events of one type.
std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& events, const std::string& type);

} // namespace sinkhole::e2e
