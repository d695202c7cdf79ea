#pragma once
// The files of one content root, each read and compiled once and kept: scenes, prefabs, and files
// checked from outside the root. Private to the scene module.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/plan.h"
#include "platform/scene/scene.h"

namespace sinkhole {

enum class FileKind { Scene, Prefab };

struct CompiledFile {
    std::string label; ///< the name problems give it: relative to the root when under it
    FileKind kind = FileKind::Scene;
    std::string sceneName;
    bool compiling = false;
    Plan plan;
    std::vector<ContentProblem> problems; ///< any of these stops the file from loading
    /// Reported, yet the file loads: required fields left empty, calls that no object of the scene takes.
    std::vector<ContentProblem> warnings;
    std::string settledFile; ///< the scene's poses file, relative to the root; empty when none
    std::string objectsHash; ///< of the scene's objects as written, when it names a poses file
    bool ok() const { return problems.empty(); }
};

/// Reads a content file; malformed JSON becomes a problem at the line and column the parser names.
std::optional<nlohmann::ordered_json> ReadContentJson(const std::filesystem::path& file, ProblemSink& sink);
/// The text of a content file, or nothing with the problem told to `sink`.
std::optional<std::string> ReadContentText(const std::filesystem::path& file, ProblemSink& sink);
/// True when `path` is a plain relative path inside the root (no "..", not absolute, not empty).
bool IsContentPath(std::string_view path);

class ContentLibrary {
public:
    ContentLibrary(std::filesystem::path root, const TypeRegistry& types,
                   Placement placement = Placement::Settled);
    ~ContentLibrary();

    const std::filesystem::path& root() const { return root_; }
    const TypeRegistry& types() const { return types_; }
    Placement placement() const { return placement_; }

    /// A file under the root, by its path relative to the root, compiled as the given kind.
    CompiledFile& Get(const std::string& relative, FileKind kind);
    /// A file by any path (inside the root or not); its kind is told by its content.
    CompiledFile& GetAnywhere(const std::filesystem::path& file);
    /// The files compiled so far, in the order they were first asked for.
    const std::vector<CompiledFile*>& files() const { return order_; }
    /// The chain of prefabs being compiled, for cycle messages.
    std::vector<std::string>& compileStack() { return stack_; }

    /// A throwaway component of `type` (for trying custom values and asking isInstance); null for
    /// types that cannot be created.
    Component* Scratch(const TypeInfo& type);
    /// Whether a component of type `have` is a `want`.
    bool Fits(const TypeInfo& want, const TypeInfo& have);

    /// Creates the plan's objects in `world` under `parent`; returns them in node order.
    std::vector<GameObject*> Instantiate(const Plan& plan, World& world, Transform* parent);

private:
    CompiledFile& Compile(const std::string& key, const std::filesystem::path& path, std::string label,
                          std::optional<FileKind> kind);

    std::filesystem::path root_;
    const TypeRegistry& types_;
    Placement placement_;
    std::map<std::string, std::unique_ptr<CompiledFile>> files_;
    std::vector<CompiledFile*> order_;
    std::vector<std::string> stack_;
    std::map<const TypeInfo*, std::unique_ptr<Component>> scratch_;
};

/// A scene's settled poses (settled_poses.cpp): `out.settledFile` read and checked against
/// `out.objectsHash`, its poses put in place of the nodes' own.
void ApplySettledPoses(const ContentLibrary& library, CompiledFile& out);
/// The hash of a scene's list of objects, as `CompiledFile::objectsHash` holds it.
std::string HashObjects(const nlohmann::ordered_json& objects);

/// Compiles a parsed file into `out` (plan, problems, warnings).
void CompileFile(ContentLibrary& library, const nlohmann::ordered_json& doc, FileKind kind, std::string stem,
                 CompiledFile& out);

} // namespace sinkhole
