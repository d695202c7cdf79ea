#pragma once
// Reading controller and clip files: every problem goes to the sink with its place and expectation.
// The same readers serve loading (which stops at the first problem) and `sinkhole check` (all of them).
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/anim/anim_data.h"
#include "platform/core/content_problem.h"

namespace sinkhole::anim_detail {

/// The file's JSON; a missing file or a syntax error (with its line and column) goes to `sink`.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, ProblemSink& sink);

/// A clip, or null when the sink received a problem.
std::shared_ptr<Clip> ParseClip(const nlohmann::json& doc, ProblemSink& sink);

/// A controller's states, triggers and transitions (clips only named). What could be read is returned
/// also when the sink received problems (the checker still looks for missing clips then).
ControllerSpec ParseControllerSpec(const nlohmann::json& doc, ProblemSink& sink);

/// A plain relative path inside the content root: not empty, not absolute, no "..", no backslash.
bool IsContentRelative(std::string_view path);

} // namespace sinkhole::anim_detail
