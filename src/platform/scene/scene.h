#pragma once
/// Content as data: the build list, scene files and prefabs under a content root, scene loading for
/// the world, runtime prefab copies, and the validation behind `sinkhole check`. The file format is
/// described in docs/scene-format.md.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/content_problem.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/result.h"
#include "platform/core/world.h"

namespace sinkhole {

class ContentLibrary;

/// Where a scene's objects start: where its file places them, or, for a scene that names a poses
/// file (`"settled"`, written by `sinkhole settle`), where its loose items come to rest.
enum class Placement { Settled, Designed };

/// An object of a built scene and where the scene file places it (its place as problems name it).
struct PlacedObject {
    std::string place;
    GameObject* object = nullptr;
    bool settled = false; ///< placed where its scene's poses file says it comes to rest
};

/// One item's pose at rest, local to its parent, for the poses file.
struct SettledPose {
    std::string place;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

/// Writes a scene's poses file: the poses of the objects at their places, and the hash of the objects
/// they were settled from (`Content::objectsHash`), so that an edited scene no longer takes them.
/// Written whole or not at all (see `WriteWholeFile`).
[[nodiscard]] Result<Done> WriteSettledPoses(const std::filesystem::path& file, const std::string& scene,
                                             const std::string& objectsHash,
                                             const std::vector<SettledPose>& poses);

/// The content root with its build list; also the world's scene source.
class Content {
public:
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    /// Reads build.json (not yet the scenes); fails with its problems (never throws). `types` must
    /// outlive the content.
    static Result<std::unique_ptr<Content>, std::vector<ContentProblem>>
    Open(const std::filesystem::path& root, const TypeRegistry& types,
         Placement placement = Placement::Settled);

    /// Pass to `World::SetSceneSource`; its Build(i, world) parses scene i once (then keeps it) and
    /// creates its objects.
    SceneSource& source();
    int sceneCount() const;
    /// The scene's `name`, else its file name without extension; empty outside the build list.
    std::string sceneName(int index) const;
    /// Reads and compiles scene `index` (with the prefabs it places) now, without building it: the
    /// first problem that would stop it from loading (`FILE:PLACE: message`) is its failure. Content
    /// reloads ask this before they take the running scene down.
    Result<Done> Prepare(int index);

    /// Compiles every scene of the build list now (with the prefabs they place), so that a first load
    /// only creates objects. Call it once the registry's rules are all in: a scene's problems stay with
    /// its compiled file and fail its `Build` and `Prepare` exactly as a later compile would.
    void CompileScenes();

    /// The poses file scene `index` names (relative to the root), empty when it names none.
    std::string settledFile(int index) const;
    /// A hash of scene `index`'s objects as written (comments and layout aside): what its poses
    /// file must have been settled from; empty when it names none.
    std::string objectsHash(int index) const;
    /// Called after each scene is built, with its objects in file order (for `sinkhole settle`).
    void SetBuildListener(std::function<void(int index, const std::vector<PlacedObject>&)> listener);

    /// Runtime copies of a prefab (for game code that spawns): `prefabPath` relative to the root,
    /// `position` and `rotation` in world space, `parent` may be null. The copy's awake and enable run
    /// before this returns (start on the next frame). Null and a logged error when the prefab fails.
    GameObject* Instantiate(World& world, std::string_view prefabPath, Transform* parent, Vec3 position,
                            Quat rotation);

private:
    class Source;
    Content(std::unique_ptr<ContentLibrary> library, std::vector<std::string> scenes);
    std::unique_ptr<ContentLibrary> library_;
    std::vector<std::string> scenes_;
    std::unique_ptr<Source> source_;
    std::function<void(int, const std::vector<PlacedObject>&)> buildListener_;
};

/// Validates the build list, every scene (those in the list and those under scenes/), every prefab
/// (under prefabs/ and any a scene reaches), and the files of folders that registered checkers
/// watch; or only `files` when given (a file may lie outside the root; its prefab references still
/// resolve against the root). Every problem is returned at once, in file order.
std::vector<ContentProblem> CheckContent(const std::filesystem::path& root, const TypeRegistry& types,
                                         const std::vector<std::filesystem::path>& files = {});

/// Checks one content file of a folder the scene module does not know (animation clips).
using ContentChecker = std::function<void(const std::filesystem::path& file, const nlohmann::json&,
                                          std::vector<ContentProblem>&)>;
/// Makes CheckContent pass every .json file under `folderPrefix` (relative to the root, like "anim/")
/// to `checker`. Register at start-up, before checking.
void RegisterContentChecker(std::string folderPrefix, ContentChecker checker);

} // namespace sinkhole
