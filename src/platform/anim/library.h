#pragma once
// Loads controller and clip files once per world and keeps them, failures included, so that every
// animator of a broken file reports the same problem without reading the file again.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/anim/anim_data.h"
#include "platform/scene/content_problem.h"

namespace sinkhole::anim_detail {

class Library {
public:
    explicit Library(std::filesystem::path root) : root_(std::move(root)) {}

    struct ControllerResult {
        std::shared_ptr<const Controller> controller; ///< null on failure
        std::optional<ContentProblem> problem;        ///< the first problem on failure
    };
    /// `path` relative to the root.
    const ControllerResult& GetController(const std::string& path);
    const std::filesystem::path& root() const { return root_; }

private:
    struct ClipResult {
        std::shared_ptr<const Clip> clip;
        std::optional<ContentProblem> problem;
    };
    const ClipResult& GetClip(const std::string& path);
    ControllerResult Load(const std::string& path);

    std::filesystem::path root_;
    std::unordered_map<std::string, ControllerResult> controllers_;
    std::unordered_map<std::string, ClipResult> clips_;
};

} // namespace sinkhole::anim_detail
