#pragma once
// Loads controller and clip files once per world and keeps them, failures included, so that every
// animator of a broken file reports the same problem without reading the file again.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/anim/anim_data.h"
#include "platform/core/content_problem.h"
#include "platform/core/result.h"

namespace sinkhole::anim_detail {

class Library {
public:
    explicit Library(std::filesystem::path root) : root_(std::move(root)) {}

    /// A controller, or the first problem that stops it from loading.
    using ControllerResult = Result<std::shared_ptr<const Controller>, ContentProblem>;
    /// `path` relative to the root.
    const ControllerResult& GetController(const std::string& path);
    const std::filesystem::path& root() const { return root_; }

private:
    using ClipResult = Result<std::shared_ptr<const Clip>, ContentProblem>;
    const ClipResult& GetClip(const std::string& path);
    ControllerResult Load(const std::string& path);

    std::filesystem::path root_;
    std::unordered_map<std::string, ControllerResult> controllers_;
    std::unordered_map<std::string, ClipResult> clips_;
};

} // namespace sinkhole::anim_detail
