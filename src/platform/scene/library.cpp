/*
 * Turns content files into cached compiled plans, and plans into live objects. Get and GetAnywhere
 * both end in Compile, which reads the JSON, hands it to CompileFile and keeps the result under
 * its key, failures included, so asking again costs one map lookup. Nested compiles share the
 * cache, the request order and the stack of active keys, because CompileFile receives this same
 * library. Instantiate works from a finished plan alone and reads no files.
 */
#include "platform/scene/library.h"

#include <fstream>
#include <sstream>

#include "platform/core/component.h"
#include "platform/core/json_read.h"
#include "platform/core/object.h"

namespace sinkhole {
namespace fs = std::filesystem;

std::optional<std::string> ReadContentText(const fs::path& file, ProblemSink& sink) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        sink.Add("file", "cannot be read (missing or not a file)");
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on `text`, but str() still returns an empty
    // string, so it is the parser that judges empty content.
    text << in.rdbuf();
    return std::move(text).str();
}

std::optional<nlohmann::ordered_json> ReadContentJson(const fs::path& file, ProblemSink& sink) {
    const std::optional<std::string> text = ReadContentText(file, sink);
    if (!text) return std::nullopt;
    auto doc = ParseOrderedJson(*text, /*comments=*/true);
    if (doc) return std::move(doc).value();
    sink.Add(doc.error().place, "malformed JSON: " + doc.error().message);
    return std::nullopt;
}

bool IsContentPath(std::string_view path) {
    // A backslash separates folders on Windows but is an ordinary name character elsewhere, so
    // refusing it keeps a path's meaning the same on both.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    const fs::path p(path);
    // On Windows "C:x" has a root name without being absolute, hence both tests.
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compared part by part: "a..b/c" passes, while "a/../b" is refused even though it would stay
    // inside the root.
    for (const fs::path& part : p)
        if (part == ".." || part == ".") return false;
    return true;
}

ContentLibrary::ContentLibrary(fs::path root, const TypeRegistry& types, Placement placement)
    : root_(std::move(root)), types_(types), placement_(placement) {}
ContentLibrary::~ContentLibrary() = default;

CompiledFile& ContentLibrary::Get(const std::string& relative, FileKind kind) {
    return Compile(relative, root_ / relative, relative, kind);
}

CompiledFile& ContentLibrary::GetAnywhere(const fs::path& file) {
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(root_, ec);
    const fs::path canonicalFile = fs::weakly_canonical(file, ec);
    const fs::path rel = canonicalFile.lexically_relative(canonicalRoot);
    // A file outside the root yields a path starting with "..", or an empty one across drives, and
    // fails here. One inside, such as scenes/../prefabs/a.json, becomes prefabs/a.json and shares
    // its cache entry with Get.
    if (!rel.empty() && IsContentPath(rel.generic_string())) {
        const std::string key = rel.generic_string();
        return Compile(key, root_ / rel, key, std::nullopt);
    }
    // The prefix keeps these keys apart from root-relative ones.
    return Compile("outside:" + canonicalFile.generic_string(), file, file.string(), std::nullopt);
}

CompiledFile& ContentLibrary::Compile(const std::string& key, const fs::path& path, std::string label,
                                      std::optional<FileKind> kind) {
    // The kind of the first request stands, as a hit ignores `kind`. The entry may still be
    // compiling, which its flag tells the caller.
    if (auto it = files_.find(key); it != files_.end()) return *it->second;
    auto owned = std::make_unique<CompiledFile>();
    CompiledFile& f = *owned;
    // Entered before compiling, so a prefab that reaches itself finds this entry instead of
    // recursing forever. The unique_ptr keeps `f` valid while nested compiles add entries.
    files_.emplace(key, std::move(owned));
    order_.push_back(&f);
    f.label = std::move(label);
    f.compiling = true;
    stack_.push_back(key);
    ProblemSink sink(f.label, f.problems);
    if (auto doc = ReadContentJson(path, sink)) {
        const FileKind k =
            kind ? *kind
                 : (doc->is_object() && doc->contains("objects") ? FileKind::Scene : FileKind::Prefab);
        CompileFile(*this, *doc, k, path.stem().string(), f);
    } else if (kind) {
        f.kind = *kind;
        f.sceneName = path.stem().string();
    }
    f.compiling = false;
    stack_.pop_back();
    return f;
}

Component* ContentLibrary::Scratch(const TypeInfo& type) {
    // One instance per type, shared by all callers: values written into it remain for the next
    // one.
    auto& slot = scratch_[&type];
    if (!slot && type.create) slot = type.create();
    return slot.get();
}

bool ContentLibrary::Fits(const TypeInfo& want, const TypeInfo& have) {
    // Identity comes first, so a type that cannot be created still fits itself.
    if (&want == &have) return true;
    Component* c = Scratch(have);
    return c && want.isInstance && want.isInstance(*c);
}

namespace {
// Borrows the plan and both tables, so it must not outlive them, and they must be filled before a
// handle is asked for. Node indices are not range-checked.
class PlanRefs : public RefResolver {
public:
    PlanRefs(const Plan& p, const std::vector<GameObject*>& o, const std::vector<Component*>& c)
        : plan_(p), objects_(o), components_(c) {}
    HandleId Object(int node) const override { return objects_[static_cast<size_t>(node)]->handle(); }
    HandleId ComponentAt(int node, int component) const override {
        if (component < 0) return {};
        // With firstComponent 3, component 1 of the node is entry 4 of the flat table.
        const int index = plan_.nodes[static_cast<size_t>(node)].firstComponent + component;
        return components_[static_cast<size_t>(index)]->handle();
    }

private:
    const Plan& plan_;
    const std::vector<GameObject*>& objects_;
    const std::vector<Component*>& components_;
};
} // namespace

std::vector<GameObject*> ContentLibrary::Instantiate(const Plan& plan, World& world, Transform* parent) {
    std::vector<GameObject*> objects(plan.nodes.size());
    // Relies on Plan::Finalise having run: it sets both this count and each node's firstComponent.
    std::vector<Component*> components(static_cast<size_t>(plan.componentCount));
    // Objects and components first, depth first in file order; fields once all of them exist, so that
    // references may point forward.
    for (size_t i = 0; i < plan.nodes.size(); ++i) {
        const NodePlan& n = plan.nodes[i];
        // Parents precede their children in the plan, so the parent's entry is already filled.
        // Roots of the file go under the caller's `parent`.
        Transform* p = n.parent >= 0 ? &objects[static_cast<size_t>(n.parent)]->transform() : parent;
        GameObject& o = world.CreateObject(n.name, p);
        objects[i] = &o;
        o.SetTag(n.tag);
        Transform& t = o.transform();
        t.SetLocalPosition(n.position);
        t.SetLocalRotation(n.rotation);
        t.SetLocalScale(n.scale);
        if (!n.active) o.SetActive(false);
        o.ReserveComponents(n.components.size());
        for (size_t c = 0; c < n.components.size(); ++c) {
            Component& added = o.AddComponent(*n.components[c].type);
            if (!n.components[c].enabled) added.SetEnabled(false);
            components[static_cast<size_t>(n.firstComponent) + c] = &added;
        }
    }
    const PlanRefs refs(plan, objects, components);
    for (const NodePlan& n : plan.nodes)
        for (size_t c = 0; c < n.components.size(); ++c) {
            Component& target = *components[static_cast<size_t>(n.firstComponent) + c];
            for (const FieldSetting& s : n.components[c].fields)
                WriteFieldValue(target, *s.field, s.value, &refs);
        }
    return objects;
}

} // namespace sinkhole
