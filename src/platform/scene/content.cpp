/*
 * Opens a content root, builds its scenes and prefabs into a World, and checks content files for
 * problems. Content::Open accepts only a build list without problems; after that, the build index
 * selects a scene path, and the ContentLibrary turns the path into a CompiledFile whose plan is
 * instantiated. Source gives the scene loader this same data through the SceneSource interface and
 * shares the library and scene list of its Content. CheckContent works apart from any Content: it
 * fills a library of its own, runs the registered checkers and returns the problems it gathers
 * instead of stopping at the first.
 */
#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/object.h"
#include "platform/scene/library.h"
#include "platform/scene/scene.h"

namespace sinkhole {
namespace fs = std::filesystem;

namespace {

// Relative to the content root. It is also the file name that build list problems carry, and
// CheckContent compares it with relative paths to recognize the list.
constexpr const char* kBuildList = "build.json";

// The function-local static is created on the first call, so a checker can be registered even
// during the static initialization of another source file. Entries keep their registration order,
// which decides the winner in CheckerFor.
std::vector<std::pair<std::string, ContentChecker>>& Checkers() {
    static std::vector<std::pair<std::string, ContentChecker>> checkers;
    return checkers;
}

/// The scene paths of build.json; problems for a missing or malformed list or missing scenes.
std::vector<std::string> ReadBuildList(const fs::path& root, std::vector<ContentProblem>& problems) {
    ProblemSink sink(kBuildList, problems);
    std::error_code ec;
    if (!fs::is_regular_file(root / kBuildList, ec)) {
        sink.Add("file", "the content root '" + root.string() + "' has no build list (build.json)");
        return {};
    }
    const auto doc = ReadContentJson(root / kBuildList, sink);
    if (!doc) return {};
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        sink.Add("scenes", "expected {\"scenes\": [\"scenes/boot.json\", ...]}: a list of scene paths");
        return {};
    }
    const auto& list = (*doc)["scenes"];
    // Nothing returns here, but the added problem is enough to make Open fail, so an opened
    // Content has at least one scene.
    if (list.empty()) sink.Add("scenes", "the build list is empty; expected at least the boot scene");
    std::vector<std::string> scenes;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string place = "scenes[" + std::to_string(i) + "]";
        if (!list[i].is_string() || !IsContentPath(list[i].get_ref<const std::string&>())) {
            sink.Add(place, "expected a scene path relative to the content root, like scenes/level01.json");
            // A malformed entry is left out and the loop goes on, so one run reports every bad
            // entry under its own index.
            continue;
        }
        const std::string rel = list[i].get<std::string>();
        // A missing file is reported against the build list but its path is still returned, so
        // callers must look at the problems or test for the file again.
        if (!fs::is_regular_file(root / rel, ec)) sink.Add(place, "file '" + rel + "' does not exist");
        scenes.push_back(rel);
    }
    return scenes;
}

/// Every .json file under root/folder, as sorted relative paths.
std::vector<std::string> JsonFilesUnder(const fs::path& root, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = root / folder;
    // A folder that does not exist gives an empty list, not a problem: a content root need not
    // have every folder.
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            out.push_back(it->path().lexically_relative(root).generic_string());
    // Directory iteration has no specified order; sorting makes the order of checks, and so of
    // reports, the same on every run.
    std::sort(out.begin(), out.end());
    return out;
}

// Problems are filed under `label`, which may differ from the path that is read. If the file
// yields no document the checker is not called, so a checker can count on parsed JSON.
void RunChecker(const ContentChecker& checker, const fs::path& file, const std::string& label,
                std::vector<ContentProblem>& problems) {
    ProblemSink sink(label, problems);
    auto doc = ReadContentJson(file, sink);
    if (doc) checker(fs::path(label), nlohmann::json(*doc), problems);
}

// The first registered prefix that matches wins. The comparison is by characters: "anim/" matches
// "anim/clip.json" but not "animals/cat.json". The returned pointer refers into the registry and
// may dangle after another registration.
const ContentChecker* CheckerFor(const std::string& rel) {
    for (const auto& [prefix, checker] : Checkers())
        if (rel.compare(0, prefix.size(), prefix) == 0) return &checker;
    return nullptr;
}

// What a load that stops at `problem` says: the root cause first, then each file that fails because of
// it, one per line.
std::string LoadFailure(const ContentProblem& problem) {
    std::string text;
    for (const std::string& line : problem.LinesRootCauseFirst())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Within each file problems come before warnings, and both end up in the same list.
void Collect(const ContentLibrary& library, std::vector<ContentProblem>& out) {
    for (const CompiledFile* f : library.files()) {
        out.insert(out.end(), f->problems.begin(), f->problems.end());
        out.insert(out.end(), f->warnings.begin(), f->warnings.end());
    }
}

} // namespace

void RegisterContentChecker(std::string folderPrefix, ContentChecker checker) {
    Checkers().emplace_back(std::move(folderPrefix), std::move(checker));
}

// --- the scene source --------------------------------------------------------------------------------

class Content::Source : public SceneSource {
public:
    // Keeps only a reference, so the Content must outlive its source; Content owns the source,
    // which ensures that.
    explicit Source(Content& c) : content_(c) {}
    int SceneCount() const override { return content_.sceneCount(); }
    std::string SceneName(int i) const override { return content_.sceneName(i); }
    // Every check comes before Instantiate, so a scene that is refused leaves no objects in the
    // world.
    Result<Done> Build(int i, World& world) override {
        if (i < 0 || i >= content_.sceneCount())
            return Fail("build index " + std::to_string(i) + " is outside the build list");
        const CompiledFile& f =
            content_.library_->Get(content_.scenes_[static_cast<size_t>(i)], FileKind::Scene);
        // Relies on a file that is not ok having at least one problem to take the text from.
        if (!f.ok()) return Fail(LoadFailure(f.problems.front()));
        if (f.kind != FileKind::Scene) return Fail(f.label + ":file: expected a scene, found a prefab");
        for (const ContentProblem& w : f.warnings)
            world.log.Warning(w.Line());
        // The result runs parallel to the plan: objects[n] was made from plan.nodes[n]. The loop
        // below pairs them by that index for the listener, which is called only after a successful
        // build.
        const std::vector<GameObject*> objects = content_.library_->Instantiate(f.plan, world, nullptr);
        if (content_.buildListener_) {
            std::vector<PlacedObject> placed(objects.size());
            for (size_t n = 0; n < objects.size(); ++n)
                placed[n] = {f.plan.nodes[n].place, objects[n], f.plan.nodes[n].settled};
            content_.buildListener_(i, placed);
        }
        return Done{};
    }

private:
    Content& content_;
};

// Source is given *this before the constructor has finished, which works because it only stores
// the reference. That reference also ties the source to this address.
Content::Content(std::unique_ptr<ContentLibrary> library, std::vector<std::string> scenes)
    : library_(std::move(library)), scenes_(std::move(scenes)), source_(std::make_unique<Source>(*this)) {}
Content::~Content() = default;

Result<std::unique_ptr<Content>, std::vector<ContentProblem>>
Content::Open(const fs::path& root, const TypeRegistry& types, Placement placement) {
    // Any problem in the build list, even a single missing scene, fails the whole call. The
    // contents of the scenes are not looked at yet; their errors appear in Prepare or Build.
    std::vector<ContentProblem> problems;
    std::vector<std::string> scenes = ReadBuildList(root, problems);
    if (!problems.empty()) return Fail(std::move(problems));
    return std::unique_ptr<Content>(
        new Content(std::make_unique<ContentLibrary>(root, types, placement), std::move(scenes)));
}

// The results are dropped on purpose: a scene that fails here is reported when Prepare or Build
// asks for it.
void Content::CompileScenes() {
    for (const std::string& scene : scenes_)
        library_->Get(scene, FileKind::Scene);
}

SceneSource& Content::source() {
    return *source_;
}
int Content::sceneCount() const {
    return static_cast<int>(scenes_.size());
}

std::string Content::sceneName(int index) const {
    // An index out of range gives an empty string, as in the two getters below, so these lookups
    // need no check by the caller.
    if (index < 0 || index >= sceneCount()) return "";
    const CompiledFile& f = library_->Get(scenes_[static_cast<size_t>(index)], FileKind::Scene);
    return f.sceneName;
}

std::string Content::settledFile(int index) const {
    if (index < 0 || index >= sceneCount()) return "";
    return library_->Get(scenes_[static_cast<size_t>(index)], FileKind::Scene).settledFile;
}

std::string Content::objectsHash(int index) const {
    if (index < 0 || index >= sceneCount()) return "";
    return library_->Get(scenes_[static_cast<size_t>(index)], FileKind::Scene).objectsHash;
}

void Content::SetBuildListener(std::function<void(int, const std::vector<PlacedObject>&)> listener) {
    buildListener_ = std::move(listener);
}

// Makes the same checks as Build without needing a World, so a caller can learn that a scene would
// be refused before giving up the current one.
Result<Done> Content::Prepare(int index) {
    if (index < 0 || index >= sceneCount())
        return Fail("build.json:scenes: build index " + std::to_string(index) +
                    " is no longer in the build list (0 to " + std::to_string(sceneCount() - 1) + ")");
    const CompiledFile& f = library_->Get(scenes_[static_cast<size_t>(index)], FileKind::Scene);
    if (!f.ok()) return Fail(LoadFailure(f.problems.front()));
    if (f.kind != FileKind::Scene) return Fail(f.label + ":file: expected a scene, found a prefab");
    return Done{};
}

GameObject* Content::Instantiate(World& world, std::string_view prefabPath, Transform* parent, Vec3 position,
                                 Quat rotation) {
    const std::string rel(prefabPath);
    if (!IsContentPath(rel)) {
        world.log.Error("instantiate: '" + rel + "' is not a path relative to the content root");
        return nullptr;
    }
    std::error_code ec;
    // Tested before the library is asked, so a wrong path gets its own message and is not handed
    // to the library.
    if (!fs::is_regular_file(library_->root() / rel, ec)) {
        world.log.Error("instantiate: prefab file '" + rel + "' does not exist");
        return nullptr;
    }
    const CompiledFile& f = library_->Get(rel, FileKind::Prefab);
    // The test for an empty plan protects the front() call below, which needs at least one object.
    if (!f.ok() || f.kind != FileKind::Prefab || f.plan.nodes.empty()) {
        world.log.Error("instantiate: " +
                        (f.problems.empty() ? rel + " is not a prefab" : f.problems.front().Line()));
        return nullptr;
    }
    // The root is posed between BeginConstruction and EndConstruction, so whatever runs at the end
    // of construction already sees the requested position and rotation.
    world.BeginConstruction();
    GameObject* root = library_->Instantiate(f.plan, world, parent).front();
    root->transform().SetPositionAndRotation(position, rotation);
    world.EndConstruction();
    return root;
}

// --- checking ----------------------------------------------------------------------------------------

std::vector<ContentProblem> CheckContent(const fs::path& root, const TypeRegistry& types,
                                         const std::vector<fs::path>& files) {
    std::vector<ContentProblem> problems;
    ContentLibrary library(root, types);
    if (files.empty()) {
        std::vector<ContentProblem> buildProblems;
        std::vector<std::string> scenes = ReadBuildList(root, buildProblems);
        problems = std::move(buildProblems);
        std::error_code ec;
        // Scenes outside the build list are checked too, after the listed ones and without
        // repeats: a list of b.json and a folder with a.json and b.json gives b.json, a.json.
        for (const std::string& s : JsonFilesUnder(root, "scenes"))
            if (std::find(scenes.begin(), scenes.end(), s) == scenes.end()) scenes.push_back(s);
        // ReadBuildList has already reported listed files that are missing, so they are skipped
        // here and not reported twice.
        for (const std::string& s : scenes)
            if (fs::is_regular_file(root / s, ec)) library.Get(s, FileKind::Scene);
        for (const std::string& p : JsonFilesUnder(root, "prefabs"))
            library.Get(p, FileKind::Prefab);
        // Must follow the Get calls above, since it copies what the library holds at this moment.
        Collect(library, problems);
        for (const auto& [prefix, checker] : Checkers())
            for (const std::string& f : JsonFilesUnder(root, prefix))
                RunChecker(checker, root / f, f, problems);
        return RootCausesFirst(problems);
    }
    std::error_code ec;
    // Root and file are both brought to canonical form, because lexically_relative compares path
    // text only and would be misled by symlinks or "..".
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    std::vector<ContentProblem> extra;
    for (const fs::path& file : files) {
        const fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(canonicalRoot);
        const bool inside = !rel.empty() && IsContentPath(rel.generic_string());
        const std::string relName = inside ? rel.generic_string() : file.generic_string();
        if (inside && relName == kBuildList) {
            // Only the problems matter here; the scenes named in the list are not checked unless
            // they are passed as files too.
            ReadBuildList(root, extra);
            continue;
        }
        // Outside the root a checker is chosen by the file's own folder name ("anim/clip.json").
        const std::string folderName =
            inside ? relName
                   : file.parent_path().filename().generic_string() + "/" + file.filename().generic_string();
        if (const ContentChecker* checker = CheckerFor(folderName)) {
            RunChecker(*checker, file, inside ? relName : file.string(), extra);
            continue;
        }
        // Files that no checker claims go to the library without a stated kind; their problems are
        // collected after the loop.
        library.GetAnywhere(file);
    }
    Collect(library, problems);
    problems.insert(problems.end(), extra.begin(), extra.end());
    return RootCausesFirst(problems);
}

} // namespace sinkhole
