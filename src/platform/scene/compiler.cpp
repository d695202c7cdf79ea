// Turns a parsed scene or prefab file into its plan: objects flattened depth first, prefab contents
// copied in place with their overrides, repeated placements expanded, and every reference resolved.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/json_number.h"
#include "platform/core/near_name.h"
#include "platform/scene/library.h"

namespace sinkhole {
namespace {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// Limits far above any real level (the shipped ones make under 3,000 objects, nest objects under 12
// deep and prefabs under 4 deep). They keep a mistyped count or a runaway nesting from exhausting the
// memory or the stack, and `check` and the loader refuse the same files (docs/scene-format.md).
constexpr size_t kMaxObjects =
    20000;                          // objects one scene or prefab makes, prefab contents and copies included
// Counted from 0 at a top-level object, so an object with 64 ancestors still passes and one with
// 65 is reported by CheckDepth.
constexpr int kMaxObjectDepth = 64; // parents above the deepest object
// Compared in Instance with the length of the library's compile stack: with eight files on it
// another prefab may still be opened, with nine the next one is refused.
constexpr size_t kMaxPrefabNesting = 8; // prefabs inside prefabs

// Makes a field description with nothing but its kind filled in. The transform keys of an object
// belong to no registered type, and this lets them go through ParseFieldValue like the fields of a
// component.
FieldInfo Describing(FieldKind kind) {
    FieldInfo f;
    f.kind = kind;
    return f;
}

const FieldInfo kVec3Field = Describing(FieldKind::Vector3);
const FieldInfo kRotationField = Describing(FieldKind::Rotation);

// The kind of argument a field yields when a binding reads it through argFrom. Kinds that cannot
// be passed as an argument become None, which ArgumentProblem treats as no argument given.
ValueKind ReadableKind(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return ValueKind::Bool;
    case FieldKind::Int:
        return ValueKind::Int;
    case FieldKind::Float:
        return ValueKind::Float;
    case FieldKind::String:
        return ValueKind::String;
    default:
        return ValueKind::None;
    }
}

// A value of the wanted kind whose content is of no interest: ArgumentProblem feeds it to
// ConvertValue to learn whether the kinds are compatible. The type of each literal picks the kind,
// so 0 and 0.0f are not interchangeable here.
Value SampleOf(ValueKind k) {
    switch (k) {
    case ValueKind::Bool:
        return false;
    case ValueKind::Int:
        return 0;
    case ValueKind::Float:
        return 0.0f;
    case ValueKind::String:
        return std::string();
    case ValueKind::None:
        break;
    }
    return std::monostate{};
}

// Joins names for an error message. An empty list gives "none", so a message reads "its fields:
// none" instead of ending in nothing.
std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

std::string FieldNames(const TypeInfo& t) {
    std::vector<std::string> n;
    for (const FieldInfo& f : t.fields)
        n.push_back(f.name);
    return Names(n);
}

std::string MethodNames(const TypeInfo& t) {
    std::vector<std::string> n;
    for (const MethodInfo& m : t.methods)
        n.push_back(m.name);
    return Names(n);
}

// Where a reference was found, which decides what Resolve demands of it: a plain field may need a
// component of a certain type, a binding's target needs the method, and an argument source needs a
// readable field.
enum class RefRole { Field, BindingTarget, ArgumentSource };

// Calls f on the references a component's fields hold, both plain ones and those inside bindings.
// They are passed by mutable reference, so AppendNodes can renumber them and Finish can resolve
// them in place. The last argument is the binding a reference belongs to, and null for a plain
// field. A new sort of value that holds node indexes has to be visited here too, or copies of it
// would keep pointing at the original nodes.
template <class F> void ForEachRef(ComponentPlan& c, F&& f) {
    for (FieldSetting& s : c.fields)
        for (FieldValue::Element& e : s.value.elements) {
            if (auto* r = std::get_if<RefValue>(&e))
                f(*r, s, RefRole::Field, nullptr);
            else if (auto* b = std::get_if<BindingValue>(&e)) {
                // The argument source first: checking the target's argument kind needs its field.
                if (b->hasArgumentSource) f(b->argumentSource, s, RefRole::ArgumentSource, b);
                // A binding with an argument source is visited twice, once per role, so a check
                // meant to run once per binding has to filter on BindingTarget as
                // CheckArgumentInstances does.
                f(b->target, s, RefRole::BindingTarget, b);
            }
        }
}

// The files in the folder of `rel` (which may not exist), as paths relative to the root.
std::vector<std::string> FilesBeside(const std::filesystem::path& root, const std::string& rel) {
    std::vector<std::string> out;
    const std::filesystem::path folder = std::filesystem::path(rel).parent_path();
    // The error_code overloads turn a missing or unreadable folder into an empty or shortened list
    // instead of an exception; the names only feed a spelling suggestion.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(root / folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        out.push_back((folder / it->path().filename()).generic_string());
    // Directory order is unspecified, so sorting keeps the suggestion the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Changes s when it starts with from and otherwise leaves it alone. With from "root(Item)" and to
// "objects[2](Coin)", the place "root(Item).children[0](Lid)" becomes
// "objects[2](Coin).children[0](Lid)".
void ReplacePrefix(std::string& s, const std::string& from, const std::string& to) {
    if (s.compare(0, from.size(), from) == 0) s = to + s.substr(from.size());
}

// Builds one file's plan in two stages. Scene or Prefab first walks the JSON and appends nodes
// depth first, leaving references as ids, because an id may be given further down the file. Finish
// then turns those ids into node and component indexes and runs the checks that need the whole
// plan. Problems are collected in the sink and the walk goes on where it can, so one run reports
// many mistakes. An instance serves one file, since its id tables and flags are not reset.
class FileCompiler {
public:
    // nodes_ is another name for the plan's own node list, so whatever the walk appends is already
    // in the result.
    FileCompiler(ContentLibrary& lib, CompiledFile& out)
        : lib_(lib), out_(out), nodes_(out.plan.nodes), sink_(out.label, out.problems) {}

    // Compiles a scene; stem is its name unless the file gives one. Most mistakes are reported and
    // passed over, but a document that is no object, or has no list of objects, ends the work
    // before Finish, as there is nothing to resolve.
    void Scene(const ojson& doc, const std::string& stem) {
        out_.kind = FileKind::Scene;
        out_.sceneName = stem;
        if (!doc.is_object())
            return sink_.Add("file", "expected a scene object {\"name\": ..., \"objects\": [...]}");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "name" && it.key() != "objects" && it.key() != "settled")
                sink_.Add(it.key(), "unknown key; a scene has 'name', 'objects' and 'settled'");
        // settledFile is set only from a valid content path, so the non-empty test further down
        // also means that the key was well formed.
        if (doc.contains("settled")) {
            const ojson& settled = doc["settled"];
            if (settled.is_string() && IsContentPath(settled.get_ref<const std::string&>()))
                out_.settledFile = settled.get<std::string>();
            else
                sink_.Add("settled",
                          "expected the path of the scene's poses file, like settled/level01.json");
        }
        if (doc.contains("name")) {
            if (doc["name"].is_string())
                out_.sceneName = doc["name"].get<std::string>();
            else
                sink_.Add("name", "expected a string");
        }
        const auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            return sink_.Add("objects", "expected a list of objects");
        // Parent -1 marks a top-level object, and the empty scope means that ids at this level are
        // registered just as written.
        for (size_t i = 0; i < objects->size(); ++i)
            Entry((*objects)[i], -1, "objects[" + std::to_string(i) + "]", "");
        // The hash is taken from the objects as written in the file, in either placement mode,
        // while the poses are applied only in Settled mode. Both happen before Finish, so whatever
        // the poses change in the plan is in place when the plan is finalised and the scene rules
        // run.
        if (!out_.settledFile.empty()) {
            out_.objectsHash = HashObjects(*objects);
            if (lib_.placement() == Placement::Settled) ApplySettledPoses(lib_, out_);
        }
        Finish(true);
    }

    // Compiles a prefab into a plan of its own, with node 0 as the root. Its references are
    // resolved within the file, so an instance needs its indexes shifted but no second lookup of
    // ids.
    void Prefab(const ojson& doc) {
        out_.kind = FileKind::Prefab;
        if (!doc.is_object())
            return sink_.Add("file", "expected one object (a prefab holds one object tree)");
        // Instance takes node 0 for the root of the whole prefab when it renames, places and
        // overrides a copy. Several roots side by side would break that, so repeat is refused
        // here.
        if (doc.contains("repeat"))
            sink_.Add("root.repeat", "a prefab holds one object; repeat its placements instead");
        else
            Single(doc, -1, "root", "", IdOf(doc, "root"), "", nullptr);
        Finish(false);
    }

private:
    // --- objects -----------------------------------------------------------------------------------

    // Whether `more` objects still fit; the first entry past the limit is reported, later ones quietly
    // dropped (the file does not load anyway).
    bool Room(size_t more, const std::string& place) {
        // The limit is inclusive: with 19,990 nodes present, a subtree of 10 still fits and one of
        // 11 does not.
        if (nodes_.size() + more <= kMaxObjects) return true;
        if (!overflowed_)
            sink_.Add(place,
                      "the file makes more than " + std::to_string(kMaxObjects) +
                          " objects (prefab contents and repeated copies included); expected at most " +
                          std::to_string(kMaxObjects));
        overflowed_ = true;
        return false;
    }

    // Handles one element of an objects or children list. A plain object goes straight to Single.
    // A repeated one is built once from its JSON, and the further copies are made from the
    // finished nodes, so a mistake inside it is reported once and not per copy. Ids are registered
    // as scope plus id, with the copy number added for a repeat, as in "row/0" and "row/1".
    void Entry(const ojson& o, int parent, const std::string& placeBase, const std::string& scope) {
        if (!o.is_object()) return sink_.Add(placeBase, "expected an object");
        const std::string id = IdOf(o, placeBase);
        if (!o.contains("repeat")) {
            // Any problem raised while the object was built marks its id as unbuilt. References to
            // an id that is missing for that reason are then not reported a second time by
            // Resolve.
            const size_t problemsBefore = sink_.count();
            Single(o, parent, placeBase, scope, id.empty() ? "" : scope + id, "", nullptr);
            if (!id.empty() && sink_.count() != problemsBefore) unbuilt_.push_back(scope + id);
            return;
        }
        const auto positions = Repeat(o, placeBase + ".repeat");
        // An empty result means that Repeat has already reported why, so the entry is dropped
        // without another message.
        if (!positions) return;
        // Ids inside a repeated placement live under the number of their copy. For a top-level
        // placement with id "row" and a child with id "lid", the first copy registers "row/0" and
        // "row/0/lid"; the loop below derives "row/1/lid" and so on from them.
        const std::string idKey0 = id.empty() ? "" : scope + id + "/0";
        const std::string innerScope = id.empty() ? scope : idKey0 + "/";
        // These marks fence off what the first copy adds: nodes from a up to b, ids from idsBefore
        // up to idsEnd, and any new problems. The copies are made from exactly that range.
        const size_t a = nodes_.size(), idsBefore = idOrder_.size(), problemsBefore = sink_.count();
        Single(o, parent, placeBase, innerScope, idKey0, " (0)", &(*positions)[0]);
        const size_t b = nodes_.size();
        // A first copy that made no nodes or raised a problem is not multiplied, since the copies
        // would carry the same fault.
        if (b == a || sink_.count() != problemsBefore) {
            if (!id.empty()) unbuilt_.push_back(scope + id);
            return;
        }
        // Without an id on the placement the inner scope is the outer one, so a "lid" inside would
        // need the same key in each copy. Growth of idOrder_ shows that such an id was registered.
        if (id.empty() && idOrder_.size() != idsBefore)
            sink_.Add(placeBase + ".id",
                      "ids inside a repeated placement need an id on the placement (they would repeat)");
        // Cuts off the four characters of the suffix " (0)" that the first copy was built with:
        // "Coin (0)" gives back "Coin". The two have to change together.
        const std::string baseName = nodes_[a].name.substr(0, nodes_[a].name.size() - 4);
        const std::string place0 = nodes_[a].place;
        // The end is fixed before the loop because each copy appends its own ids to idOrder_, and
        // those must not be copied again.
        const size_t idsEnd = idOrder_.size();
        for (size_t i = 1; i < positions->size(); ++i) {
            // The repeat count by itself was within the limit, but a copy may hold several nodes:
            // 5,000 copies of a five-node object would make 25,000. The test runs before each
            // copy, so AppendNodes does not go past the limit.
            if (!Room(b - a, placeBase + ".repeat")) break;
            const std::string suffix = " (" + std::to_string(i) + ")";
            const int base = AppendNodes(nodes_, a, b, parent);
            // This reference holds until the next AppendNodes call, which may move the list; it
            // must not be kept beyond one turn of the loop.
            NodePlan& root = nodes_[static_cast<size_t>(base)];
            root.name = baseName + suffix;
            root.position = (*positions)[i];
            const std::string placeI = placeBase + "(" + root.name + ")";
            // The places of nodes and components below the root begin with the root's place, so
            // swapping that prefix makes later messages name the right copy, "objects[3](Coin
            // (1))" instead of "objects[3](Coin (0))".
            for (size_t k = static_cast<size_t>(base); k < nodes_.size(); ++k)
                RePlace(nodes_[k], place0, placeI);
            if (id.empty()) continue;
            const std::string keyI = scope + id + "/" + std::to_string(i);
            for (size_t k = idsBefore; k < idsEnd; ++k) {
                // Taken by value on purpose: RegisterIdQuiet appends to idOrder_, and a reference
                // into it could dangle once it grows.
                auto [key, target] = idOrder_[k];
                if (key.compare(0, idKey0.size(), idKey0) != 0) continue;
                // Only ids whose node lies inside the copied range have a counterpart in the new
                // copy.
                if (target.node < static_cast<int>(a) || target.node >= static_cast<int>(b)) continue;
                // Moves the id to the same spot in this copy. With a three-node placement at 10,
                // "row/0/lid" on node 12 and copy 2 starting at 16, this registers "row/2/lid" on
                // 12 - 10 + 16 = 18.
                RegisterIdQuiet(keyI + key.substr(idKey0.size()),
                                {target.node - static_cast<int>(a) + base, target.component});
            }
        }
    }

    // One object (a plain one or a prefab instance) and its subtree; returns its node or -1.
    int Single(const ojson& o, int parent, const std::string& placeBase, const std::string& scope,
               const std::string& idKey, const std::string& nameSuffix, const Vec3* position) {
        // The list includes "repeat" because Entry passes the repeated object on unchanged. An
        // unknown key is reported and the object is still built, so that mistakes further in come
        // to light as well.
        static const char* kKeys[] = {"name",  "id",         "tag",      "active", "position",  "rotation",
                                      "scale", "components", "children", "prefab", "overrides", "repeat"};
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::find_if(std::begin(kKeys), std::end(kKeys),
                             [&](const char* k) { return it.key() == k; }) == std::end(kKeys))
                sink_.Add(placeBase + "." + it.key(), "unknown key of an object");
        std::string name = "GameObject";
        // Remembers whether the file gave a name, because an instance without one keeps the name
        // of the prefab's root rather than "GameObject".
        bool named = false;
        if (o.contains("name")) {
            if (o["name"].is_string())
                name = o["name"].get<std::string>(), named = true;
            else
                sink_.Add(placeBase + ".name", "expected a string");
        }
        if (o.contains("prefab"))
            return Instance(o, parent, placeBase, idKey, named ? &name : nullptr, nameSuffix, position);
        if (o.contains("overrides"))
            sink_.Add(placeBase + ".overrides", "overrides belong to prefab instances");

        if (!Room(1, placeBase)) return -1;
        // From here on the node is addressed by index: building its children appends to nodes_ and
        // may move it, so a reference taken now would not survive.
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        nodes_.back().parent = parent;
        nodes_.back().name = name + nameSuffix;
        nodes_.back().place = placeBase + "(" + nodes_.back().name + ")";
        // A copy, for the same reason: the string inside the node may move while the children are
        // being built.
        const std::string place = nodes_.back().place;
        TransformKeys(o, index, place);
        // The position of a repeated copy wins over the object's own "position", which Repeat has
        // already used as the starting point when no start was given.
        if (position) nodes_[static_cast<size_t>(index)].position = *position;
        // Component -1 in an id's target stands for the object as a whole.
        if (!idKey.empty()) RegisterId(idKey, {index, -1}, place + ".id");
        if (o.contains("components")) Components(o["components"], index, place, scope);
        // Children are appended after their parent and before the parent's next sibling.
        // CheckDepth and ChildByPath rely on a parent having a lower index than its children.
        if (o.contains("children")) {
            const ojson& children = o["children"];
            if (!children.is_array())
                sink_.Add(place + ".children", "expected a list of objects");
            else
                for (size_t i = 0; i < children.size(); ++i)
                    Entry(children[i], index, place + ".children[" + std::to_string(i) + "]", scope);
        }
        return index;
    }

    // Copies a compiled prefab into this file and applies the instance's name, transform keys and
    // overrides to the copy. The prefab's own plan is not changed, so its next instance starts
    // from the file's values again. Returns the index of the copied root, or -1 when nothing was
    // placed. A null name keeps the name of the prefab's root.
    int Instance(const ojson& o, int parent, const std::string& placeBase, const std::string& idKey,
                 const std::string* name, const std::string& nameSuffix, const Vec3* position) {
        const std::string at = placeBase + ".prefab";
        if (o.contains("components") || o.contains("children"))
            sink_.Add(placeBase, "a prefab instance takes overrides, not components or children of its own");
        if (!o["prefab"].is_string()) return sink_.Add(at, "expected a prefab path"), -1;
        const std::string rel = o["prefab"].get<std::string>();
        if (!IsContentPath(rel))
            return sink_.Add(at, "expected a path relative to the content root, like prefabs/item.json"), -1;
        // The stack lists the files now being compiled. Finding this path on it means that the
        // prefab contains itself, and the test has to come before lib_.Get, which would otherwise
        // be asked for a file that is still unfinished.
        const auto& stack = lib_.compileStack();
        if (auto open = std::find(stack.begin(), stack.end(), rel); open != stack.end()) {
            // The chain starts at the repeated file and leaves out what led to it: with a scene, A
            // and B on the stack and A asked for again, the message reads "A -> B -> A".
            std::string chain;
            for (auto it = open; it != stack.end(); ++it)
                chain += *it + " -> ";
            return sink_.Add(at, "prefab cycle: " + chain + rel), -1;
        }
        if (stack.size() > kMaxPrefabNesting) {
            std::string chain;
            for (const std::string& open : stack)
                chain += open + " -> ";
            return sink_.Add(at, "prefabs nested more than " + std::to_string(kMaxPrefabNesting) +
                                     " deep: " + chain + rel),
                   -1;
        }
        // With the error_code overload a failed lookup counts as a missing file instead of
        // throwing. Testing here, before the library is asked, allows a message that suggests a
        // similar name from the same folder.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(lib_.root() / rel, ec))
            return sink_.Add(at, "prefab file '" + rel + "' does not exist under the content root" +
                                     DidYouMean(rel, FilesBeside(lib_.root(), rel))),
                   -1;
        const CompiledFile& prefab = lib_.Get(rel, FileKind::Prefab);
        if (prefab.kind != FileKind::Prefab)
            return sink_.Add(at, "'" + rel + "' is a scene, not a prefab"), -1;
        // The instance is reported as depending on the prefab's first problem, and nothing of a
        // broken prefab is copied in.
        if (!prefab.ok()) return sink_.AddDependent(at, prefab.problems.front()), -1;
        if (prefab.plan.nodes.empty() || !Room(prefab.plan.nodes.size(), placeBase)) return -1;

        const int base = AppendNodes(prefab.plan.nodes, 0, prefab.plan.nodes.size(), parent);
        NodePlan& root = nodes_[static_cast<size_t>(base)];
        // A name on the instance replaces that of the prefab's root. The suffix is added either
        // way, as Entry later cuts " (0)" off whichever name results.
        root.name = (name ? *name : root.name) + nameSuffix;
        // The prefab's places start with its own root, such as "root(Item)". Replacing that makes
        // messages about the copied nodes point to the instance in this file.
        const std::string oldPlace = prefab.plan.nodes.front().place;
        const std::string place = placeBase + "(" + root.name + ")";
        for (size_t k = static_cast<size_t>(base); k < nodes_.size(); ++k)
            RePlace(nodes_[k], oldPlace, place);
        // Only keys present on the instance change anything; a tag, rotation or scale it leaves
        // out stays as the prefab set it.
        TransformKeys(o, base, place);
        if (position) nodes_[static_cast<size_t>(base)].position = *position;
        // An id on the instance also opens up the ids inside the prefab: with "door" on the
        // instance, the inner "hinge" becomes "door/hinge". A prefab's nodes count from 0, so
        // adding base finds the copy. Without an id on the instance, the inner ids are not
        // registered in this file.
        if (!idKey.empty()) {
            RegisterId(idKey, {base, -1}, place + ".id");
            for (const auto& [inner, t] : prefab.plan.ids)
                RegisterIdQuiet(idKey + "/" + inner, {t.node + base, t.component});
        }
        // Overrides come last because they look up components and children among the copied nodes.
        // References they set are new values, so their ids are looked up in the file that holds
        // the instance and not in the prefab.
        if (o.contains("overrides")) Overrides(o["overrides"], base, place + ".overrides", rel);
        return base;
    }

    // Copies nodes [a, b) of `src` to the end, under `parent`; returns the index of the first copy.
    int AppendNodes(const std::vector<NodePlan>& src, size_t a, size_t b, int parent) {
        const int base = static_cast<int>(nodes_.size());
        // `src` may be `nodes_` itself: no reallocation may happen below. Grow geometrically, since
        // repeated placements append one copy at a time.
        if (nodes_.capacity() < nodes_.size() + (b - a))
            nodes_.reserve(std::max(nodes_.size() + (b - a), nodes_.capacity() * 2));
        // Links that stay inside the copied range must follow the copy, while links that lead out
        // of it keep their meaning. With the range 10 to 12 copied to 16, node 12 becomes 18.
        const auto inRange = [&](int n) { return n >= static_cast<int>(a) && n < static_cast<int>(b); };
        const auto remap = [&](int n) { return n - static_cast<int>(a) + base; };
        for (size_t i = a; i < b; ++i) {
            nodes_.push_back(src[i]);
            NodePlan& n = nodes_.back();
            // A node whose parent was copied as well hangs under the copied parent. The top of the
            // range has its parent outside and goes under the one given.
            n.parent = inRange(n.parent) ? remap(n.parent) : parent;
            for (ComponentPlan& c : n.components)
                ForEachRef(c, [&](RefValue& r, const FieldSetting&, RefRole, BindingValue*) {
                    // Only references already resolved hold node indexes, such as those of a
                    // prefab, and they are moved to the copy. One still waiting for Finish keeps
                    // its id, so in a repeated placement the copies of it all lead to the same
                    // target.
                    if (r.resolved && inRange(r.node)) r.node = remap(r.node);
                });
        }
        return base;
    }

    static void RePlace(NodePlan& n, const std::string& from, const std::string& to) {
        ReplacePrefix(n.place, from, to);
        for (ComponentPlan& c : n.components)
            ReplacePrefix(c.place, from, to);
    }

    // Returns the object's id, or an empty string when there is none or it is malformed, so
    // callers need to test for just one case. The slash is reserved because it joins ids into keys
    // such as "row/0/lid", and an id containing it could be mistaken for a nested one.
    std::string IdOf(const ojson& o, const std::string& place) {
        if (!o.contains("id")) return "";
        const ojson& id = o["id"];
        if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
            id.get_ref<const std::string&>().find('/') != std::string::npos) {
            sink_.Add(place + ".id", "expected a non-empty id without '/'");
            return "";
        }
        return id.get<std::string>();
    }

    // Registers an id written in the file. A second use of the same key is reported with the place
    // of the first, and the first target stays.
    void RegisterId(const std::string& key, IdTarget t, const std::string& place) {
        auto [it, fresh] = idPlaces_.emplace(key, place);
        if (!fresh) return sink_.Add(place, "duplicate id '" + key + "' (first given at " + it->second + ")");
        out_.plan.ids[key] = t;
        idOrder_.emplace_back(key, t);
    }
    // Registers an id derived from others, inside a prefab or a further copy. A key that is
    // already taken is left as it is, without a message. New ones go into idOrder_ too, which lets
    // a repeated prefab instance pass its inner ids on to its copies.
    void RegisterIdQuiet(const std::string& key, IdTarget t) {
        if (out_.plan.ids.emplace(key, t).second) idOrder_.emplace_back(key, t);
    }

    // Works out the position of each copy, or returns nothing after reporting a problem. A
    // successful result has at least one position, which Entry relies on when it builds the first
    // copy. Without a start, the object's own position is used, and without that the origin.
    std::optional<std::vector<Vec3>> Repeat(const ojson& o, const std::string& place) {
        const ojson& r = o["repeat"];
        if (!r.is_object())
            return sink_.Add(place, "expected {\"count\": N or [nx, ny, nz], \"start\": [x, y, z], \"step\": "
                                    "[x, y, z]} or {\"positions\": [...]}"),
                   std::nullopt;
        for (auto it = r.begin(); it != r.end(); ++it)
            if (it.key() != "count" && it.key() != "start" && it.key() != "step" && it.key() != "positions")
                sink_.Add(place + "." + it.key(), "unknown key; expected count, start, step or positions");
        // An explicit list wins: start and step are not looked at in that case.
        if (r.contains("positions")) return RepeatPositions(r, place);
        Vec3 start(0), step(0);
        if (r.contains("start")) {
            if (auto v = Vec3At(r["start"], place + ".start"))
                start = *v;
            else
                return std::nullopt;
        } else if (o.contains("position")) {
            if (auto v = Vec3At(o["position"], place + ".start"))
                start = *v;
            else
                return std::nullopt;
        }
        if (r.contains("step")) {
            if (auto v = Vec3At(r["step"], place + ".step"))
                step = *v;
            else
                return std::nullopt;
        }
        // A missing count becomes a null value, which RepeatCount reports like any other malformed
        // count.
        const ojson& c = r.contains("count") ? r["count"] : ojson();
        const auto n = RepeatCount(c, place);
        if (!n) return std::nullopt;
        // The two forms use the step differently. With start (1, 0, 0) and step (2, 0, 3), a count
        // of 3 walks along the whole step: (1, 0, 0), (3, 0, 3), (5, 0, 6). The count [2, 1, 2]
        // applies each axis on its own: (1, 0, 0), (3, 0, 0), (1, 0, 3), (3, 0, 3).
        const bool grid = c.is_array();
        std::vector<Vec3> out;
        out.reserve(static_cast<size_t>((*n)[0] * (*n)[1] * (*n)[2]));
        // x runs fastest, then y, then z. This order decides the number a copy gets in its name
        // and id, so changing it would redirect references such as "row/2".
        for (int64_t z = 0; z < (*n)[2]; ++z)
            for (int64_t y = 0; y < (*n)[1]; ++y)
                for (int64_t x = 0; x < (*n)[0]; ++x)
                    out.push_back(grid ? start + Vec3(step.x * static_cast<float>(x),
                                                      step.y * static_cast<float>(y),
                                                      step.z * static_cast<float>(z))
                                       : start + step * static_cast<float>(x));
        return out;
    }

    // A repeat given as its list of positions.
    std::optional<std::vector<Vec3>> RepeatPositions(const ojson& r, const std::string& place) {
        if (r.contains("count")) sink_.Add(place, "give either count or positions, not both");
        const ojson& p = r["positions"];
        // An empty list is refused because the first copy is built from the first position.
        if (!p.is_array() || p.empty())
            return sink_.Add(place + ".positions", "expected a non-empty list of [x, y, z]"), std::nullopt;
        std::vector<Vec3> out;
        for (size_t i = 0; i < p.size(); ++i)
            if (auto v = Vec3At(p[i], place + ".positions[" + std::to_string(i) + "]"))
                out.push_back(*v);
            else
                return std::nullopt;
        return out;
    }

    // The copies along x, y and z of a repeat's count: N (a row along its step) or [nx, ny, nz] (a grid).
    std::optional<std::array<int64_t, 3>> RepeatCount(const ojson& c, const std::string& place) {
        std::array<int64_t, 3> n = {1, 1, 1};
        if (c.is_number_integer() && c.get<int64_t>() >= 1)
            n[0] = c.get<int64_t>();
        else if (c.is_array() && c.size() == 3 && std::all_of(c.begin(), c.end(), [](const ojson& x) {
                     return x.is_number_integer() && x.get<int64_t>() >= 1;
                 }))
            for (size_t i = 0; i < 3; ++i)
                n[i] = c[i].get<int64_t>();
        else
            return sink_.Add(place + ".count", "expected a count of at least 1, or [nx, ny, nz]"),
                   std::nullopt;
        const auto most = static_cast<int64_t>(kMaxObjects);
        // The single counts are tested before their product. Once none exceeds 20,000 the product
        // is at most 8 * 10^12, which fits in 64 bits; multiplying unchecked counts could
        // overflow.
        if (n[0] > most || n[1] > most || n[2] > most || n[0] * n[1] * n[2] > most)
            return sink_.Add(place + ".count", "more than " + std::to_string(kMaxObjects) +
                                                   " copies; expected at most " +
                                                   std::to_string(kMaxObjects)),
                   std::nullopt;
        return n;
    }

    // Reads three numbers the way a component's vector field is read, so the accepted forms and
    // the messages agree. The parser takes the unordered JSON type, hence the conversion.
    std::optional<Vec3> Vec3At(const ojson& v, const std::string& place) {
        auto parsed = ParseFieldValue(kVec3Field, json(v), lib_.types(), sink_, place);
        if (!parsed) return std::nullopt;
        return std::get<Vec3>(parsed->elements.front());
    }

    // Applies the tag, active flag and transform keys to a node. It serves new objects, prefab
    // instances and overridden children alike, so a missing key must leave the present value
    // alone, and a malformed one is reported and leaves it alone too.
    void TransformKeys(const ojson& o, int index, const std::string& place) {
        NodePlan& n = nodes_[static_cast<size_t>(index)];
        if (o.contains("tag")) {
            if (o["tag"].is_string())
                n.tag = InternTag(o["tag"].get<std::string>());
            else
                sink_.Add(place + ".tag", "expected a string");
        }
        if (o.contains("active")) {
            if (o["active"].is_boolean())
                n.active = o["active"].get<bool>();
            else
                sink_.Add(place + ".active", "expected true or false");
        }
        if (o.contains("position"))
            if (auto v = Vec3At(o["position"], place + ".position")) n.position = *v;
        if (o.contains("rotation"))
            if (auto r = ParseFieldValue(kRotationField, json(o["rotation"]), lib_.types(), sink_,
                                         place + ".rotation"))
                n.rotation = std::get<Quat>(r->elements.front());
        if (o.contains("scale")) {
            const ojson& s = o["scale"];
            // A single number scales the axes equally: 2 gives (2, 2, 2). A number that does not
            // fit a float is reported and the scale stays as it was.
            if (s.is_number()) {
                if (const std::optional<float> f = FloatFrom(s))
                    n.scale = Vec3(*f);
                else
                    sink_.Add(place + ".scale",
                              "expected a number from " + std::string(kFloatRange) + ", got " + s.dump());
            } else if (s.is_array()) {
                if (auto v = Vec3At(s, place + ".scale")) n.scale = *v;
            } else
                sink_.Add(place + ".scale", "expected a number or an array of 3 numbers");
        }
    }

    // --- components --------------------------------------------------------------------------------

    void Components(const ojson& comps, int node, const std::string& place, const std::string& scope) {
        if (!comps.is_object())
            return sink_.Add(place + ".components",
                             "expected an object mapping component type names to field values");
        // The ordered JSON type keeps the file's order, so component indexes follow the text.
        // FirstFitting and keys like "MeshRenderer#1" depend on that order.
        for (auto it = comps.begin(); it != comps.end(); ++it) {
            const std::string p = place + ".components." + it.key();
            const TypeInfo* type = lib_.types().Find(it.key());
            if (!type) {
                std::vector<std::string> known;
                for (const TypeInfo* t : lib_.types().All())
                    known.push_back(t->name);
                sink_.Add(p, "unknown component type '" + it.key() + "'" + DidYouMean(it.key(), known));
                continue;
            }
            if (!type->create) {
                sink_.Add(p, "component type '" + it.key() + "' cannot be created from a scene");
                continue;
            }
            // A list gives the object several components of one type, with places ending in [0],
            // [1] and so on; an empty list adds none.
            const bool many = it.value().is_array();
            const size_t count = many ? it.value().size() : 1;
            for (size_t k = 0; k < count; ++k) {
                const std::string pk = many ? p + "[" + std::to_string(k) + "]" : p;
                auto& list = nodes_[static_cast<size_t>(node)].components;
                // The component joins the list before its fields are read, because ComponentFields
                // and the id it may register address it by index.
                list.push_back({type, true, {}, pk});
                ComponentFields(node, static_cast<int>(list.size()) - 1, many ? it.value()[k] : it.value(),
                                pk, scope, false);
            }
        }
    }

    // Reads field values into a component that is already in the plan, for a new component as well
    // as for an override. A field with a problem is reported and skipped, and the others are still
    // read.
    void ComponentFields(int node, int index, const ojson& fields, const std::string& place,
                         const std::string& scope, bool isOverride) {
        if (!fields.is_object()) return sink_.Add(place, "expected an object of field values");
        ComponentPlan& c = nodes_[static_cast<size_t>(node)].components[static_cast<size_t>(index)];
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string p = place + "." + it.key();
            // "enabled" and "id" are taken here before the type's fields are searched, so a field
            // registered under either name could not be set from a file.
            if (it.key() == "enabled") {
                if (it.value().is_boolean())
                    c.enabled = it.value().get<bool>();
                else
                    sink_.Add(p, "expected true or false");
                continue;
            }
            if (it.key() == "id") {
                if (isOverride)
                    sink_.Add(p, "an override cannot give a component an id");
                else if (std::string id = IdOf(fields, place); !id.empty())
                    RegisterId(scope + id, {node, index}, p);
                continue;
            }
            const FieldInfo* f = c.type->FindField(it.key());
            if (!f) {
                std::vector<std::string> known;
                for (const FieldInfo& field : c.type->fields)
                    known.push_back(field.name);
                sink_.Add(p, "unknown field '" + it.key() + "' of " + c.type->name +
                                 " (its fields: " + FieldNames(*c.type) + ")" + DidYouMean(it.key(), known));
                continue;
            }
            auto value = ParseFieldValue(*f, json(it.value()), lib_.types(), sink_, p);
            if (!value) continue;
            // A name that breaks the rule is reported, but its value is still stored below, so the
            // later checks see the field as filled.
            if (!f->rule.empty()) CheckNames(*f, it.value(), p);
            // A field has at most one setting. An override replaces the earlier value as a whole:
            // a list of one element put over a list of three leaves one, with no merging.
            auto existing = std::find_if(c.fields.begin(), c.fields.end(),
                                         [&](const FieldSetting& s) { return s.field == f; });
            if (existing != c.fields.end())
                existing->value = std::move(*value);
            else
                c.fields.push_back({f, std::move(*value)});
        }
    }

    // The names a field holds (a string, or the strings of a list) against the registry's rule.
    void CheckNames(const FieldInfo& f, const ojson& value, const std::string& place) {
        const NameRule* rule = lib_.types().FindRule(f.rule);
        // A rule name that the registry does not know lets any value pass.
        if (!rule) return;
        auto check = [&](const ojson& v, const std::string& at) {
            // Empty names are passed over here; a field that must not be empty is the business of
            // CheckRequired.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) return;
            if (auto passed = (*rule)(lib_.root().string(), v.get<std::string>()); !passed)
                sink_.Add(at, passed.error());
        };
        if (!value.is_array()) return check(value, place);
        for (size_t i = 0; i < value.size(); ++i)
            check(value[i], place + "[" + std::to_string(i) + "]");
    }

    // "Type" or "Type#k": the k-th component of that type on the node, or -1.
    int ComponentByKey(int node, const std::string& key) const {
        std::string type = key;
        int wanted = 0;
        if (auto hash = key.find('#'); hash != std::string::npos) {
            type = key.substr(0, hash);
            try {
                // Text after the '#' that is no number, or one too large for an int, makes the key
                // match nothing instead of ending the compile with an exception.
                wanted = std::stoi(key.substr(hash + 1));
            } catch (const std::exception&) {
                return -1;
            }
        }
        const auto& list = nodes_[static_cast<size_t>(node)].components;
        // The counter goes down only on components of the right type, because the type test comes
        // first. For "MeshRenderer#1" the first one lowers it from 1 to 0 and the second one is
        // returned.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].type->name == type && wanted-- == 0) return static_cast<int>(i);
        return -1;
    }

    // Follows a path of names such as "Body/Wheel" down from root and returns the node, or -1 when
    // a step is missing. Among siblings of the same name the first wins. An empty path does not
    // mean the root: it looks for a child with an empty name.
    int ChildByPath(int root, const std::string& path) const {
        int current = root;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            int found = -1;
            // The search can start just after the current node because children are stored behind
            // their parent.
            for (size_t i = static_cast<size_t>(current) + 1; i < nodes_.size() && found < 0; ++i)
                if (nodes_[i].parent == current && nodes_[i].name == part) found = static_cast<int>(i);
            if (found < 0) return -1;
            current = found;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return current;
    }

    // Patches a copied prefab. A key is first tried as a component of the root and then as a child
    // path, so a child named like one of the root's components cannot be reached by that name.
    // Patches change what exists; they add no components or children.
    void Overrides(const ojson& ov, int root, const std::string& place, const std::string& prefab) {
        if (!ov.is_object())
            return sink_.Add(place, "expected an object: component type or child path to values");
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            const std::string p = place + "." + it.key();
            if (int c = ComponentByKey(root, it.key()); c >= 0) {
                ComponentFields(root, c, it.value(), p, "", true);
                continue;
            }
            const int node = ChildByPath(root, it.key());
            if (node < 0) {
                sink_.Add(p, "no component '" + it.key() + "' on the root of " + prefab +
                                 " and no child at that path");
                continue;
            }
            const ojson& patch = it.value();
            if (!patch.is_object()) {
                sink_.Add(
                    p, "expected an object with name, tag, active, position, rotation, scale or components");
                continue;
            }
            for (auto k = patch.begin(); k != patch.end(); ++k) {
                static const char* kKeys[] = {"name",     "tag",   "active",    "position",
                                              "rotation", "scale", "components"};
                if (std::none_of(std::begin(kKeys), std::end(kKeys),
                                 [&](const char* x) { return k.key() == x; }))
                    sink_.Add(p + "." + k.key(), "unknown key; an override of a child takes name, tag, "
                                                 "active, position, rotation, scale and components");
            }
            TransformKeys(patch, node, p);
            // The new name counts at once, and keys are handled in file order, so a later override
            // that goes through this child has to use the new name.
            if (patch.contains("name")) {
                if (patch["name"].is_string())
                    nodes_[static_cast<size_t>(node)].name = patch["name"].get<std::string>();
                else
                    sink_.Add(p + ".name", "expected a string");
            }
            if (!patch.contains("components")) continue;
            const ojson& comps = patch["components"];
            if (!comps.is_object()) {
                sink_.Add(p + ".components", "expected an object mapping component types to field values");
                continue;
            }
            for (auto c = comps.begin(); c != comps.end(); ++c) {
                const int index = ComponentByKey(node, c.key());
                if (index < 0)
                    sink_.Add(p + ".components." + c.key(),
                              "the object at '" + it.key() + "' has no component '" + c.key() + "'");
                else
                    ComponentFields(node, index, c.value(), p + ".components." + c.key(), "", true);
            }
        }
    }

    // --- references ----------------------------------------------------------------------------------

    void Finish(bool isScene) {
        // Runs once the walk is over, when the ids of the file are known, so a reference may name
        // an object that comes later in the text.
        CheckDepth();
        for (NodePlan& n : nodes_)
            for (ComponentPlan& c : n.components)
                ForEachRef(c, [&](RefValue& r, const FieldSetting& s, RefRole role, BindingValue* b) {
                    // References copied from a prefab were resolved in their own file and must not
                    // be looked up here, where the same id may mean another object. One with an
                    // empty id is left pointing at nothing.
                    if (!r.resolved && !r.id.empty()) Resolve(r, s, role, b);
                    // Set for failed and empty references too. From now on the indexes are what
                    // counts, and AppendNodes shifts them when this plan is copied into another
                    // file.
                    r.resolved = true;
                });
        out_.plan.Finalise();
        // These checks wait for the scene because a prefab alone does not show the final state: an
        // instance may still fill a required field through an override, and an instance of a type
        // may sit elsewhere in the scene.
        if (isScene) {
            CheckRequired();
            CheckArgumentInstances();
            CheckObjectCalls();
            // On a scene with problems of its own a rule would only report what follows from them.
            if (out_.problems.empty())
                for (const SceneRule& rule : lib_.types().sceneRules())
                    rule(out_.plan, sink_);
        }
    }

    // Nodes come depth first, each after its parent, so one pass finds every depth.
    void CheckDepth() {
        std::vector<int> depth(nodes_.size(), 0);
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const int parent = nodes_[i].parent;
            depth[i] = parent >= 0 ? depth[static_cast<size_t>(parent)] + 1 : 0;
            // Stops at the first object that is too deep, as the objects below it would repeat the
            // same message.
            if (depth[i] > kMaxObjectDepth)
                return sink_.Add(nodes_[i].place, "objects nested more than " +
                                                      std::to_string(kMaxObjectDepth) +
                                                      " deep (prefab contents included); expected at most " +
                                                      std::to_string(kMaxObjectDepth));
        }
    }

    // Whether id names an unbuilt object or something inside it. With "door" unbuilt, "door" and
    // "door/hinge" match, while "doorway" does not, because the prefix has to be followed by a
    // slash.
    bool InsideUnbuilt(const std::string& id) const {
        for (const std::string& u : unbuilt_)
            if (id == u || (id.size() > u.size() && id.compare(0, u.size(), u) == 0 && id[u.size()] == '/'))
                return true;
        return false;
    }

    // The index of the first component on the node, in file order, that the library accepts as the
    // given type, or -1.
    int FirstFitting(int node, const TypeInfo& type) {
        const auto& list = nodes_[static_cast<size_t>(node)].components;
        for (size_t i = 0; i < list.size(); ++i)
            if (lib_.Fits(type, *list[i].type)) return static_cast<int>(i);
        return -1;
    }

    const TypeInfo& TypeAt(int node, int component) const {
        return *nodes_[static_cast<size_t>(node)].components[static_cast<size_t>(component)].type;
    }

    // Turns a reference's id into a node index and, where one is needed, a component index. What
    // is required beyond the lookup depends on the role. A reference that fails after the lookup
    // is reset by Unset, so later checks do not work with a half-resolved one.
    void Resolve(RefValue& r, const FieldSetting& s, RefRole role, BindingValue* b) {
        const auto found = out_.plan.ids.find(r.id);
        if (found == out_.plan.ids.end()) {
            if (InsideUnbuilt(r.id)) return; // its object's own problem is reported; this would only follow
            return sink_.Add(r.place, "no object or component with id '" + r.id + "' in this file");
        }
        const IdTarget t = found->second;
        r.node = t.node;
        r.component = -1;
        const FieldInfo& field = *s.field;
        // A field that refers to an object is finished once the node is known; component stays -1.
        if (role == RefRole::Field && field.kind != FieldKind::ComponentRef) return;
        // A binding that names an object and no component type keeps component -1 and is checked
        // against the components of that object that declare the method.
        if (role == RefRole::BindingTarget && !r.type && t.component < 0)
            return CheckObjectWideBinding(r, *b);

        int c = t.component;
        // A type given on the reference decides the component even if the id already names one:
        // the search runs over the whole object, and the first fitting component is taken.
        if (r.type) {
            c = FirstFitting(t.node, *r.type);
            if (c < 0)
                return sink_.Add(r.place, "object '" + r.id + "' has no " + r.type->name + " component"),
                       Unset(r);
        } else if (c < 0 && role == RefRole::Field && field.refType) {
            c = FirstFitting(t.node, *field.refType);
            if (c < 0)
                return sink_.Add(r.place,
                                 "object '" + r.id + "' has no component of type " + field.refType->name),
                       Unset(r);
        } else if (c < 0) {
            return sink_.Add(r.place, "argFrom needs a 'component' type or a component id"), Unset(r);
        }
        r.component = c;
        const TypeInfo& have = TypeAt(t.node, c);
        // Matters when the id names a component directly, since such a component was not chosen by
        // type.
        if (role == RefRole::Field && field.refType && !lib_.Fits(*field.refType, have))
            return sink_.Add(r.place,
                             have.name + " is not a " + field.refType->name + " (what the field takes)"),
                   Unset(r);
        if (role == RefRole::ArgumentSource) {
            const FieldInfo* f = have.FindField(b->argumentField);
            if (!f)
                return sink_.Add(r.place + ".field", have.name + " has no field '" + b->argumentField + "'"),
                       Unset(r);
            // A field without a read function cannot supply a value when the binding calls, so it
            // is refused here while the place in the file is known.
            if (!f->read)
                return sink_.Add(
                           r.place + ".field",
                           "field '" + b->argumentField + "' of " + have.name +
                               " cannot be read as an argument (bool, int, float or string fields can)"),
                       Unset(r);
        }
        if (role == RefRole::BindingTarget) {
            const MethodInfo* m = have.FindMethod(b->method);
            if (!m)
                return sink_.Add(BindingPlace(r.place) + ".method",
                                 have.name + " has no scene-callable method '" + b->method +
                                     "' (it has: " + MethodNames(have) + ")"),
                       Unset(r);
            CheckArgument(*b, have, *m, r.place);
        }
    }

    /// The place of a binding, from the place of its ".target".
    static std::string BindingPlace(const std::string& targetPlace) {
        // Errors about a binding concern its method or argument rather than its target, so the
        // last part is cut off: "onHit.target" becomes "onHit", to which callers add ".method" or
        // ".arg". Other places come back unchanged.
        constexpr std::string_view suffix = ".target";
        return targetPlace.ends_with(suffix) ? targetPlace.substr(0, targetPlace.size() - suffix.size())
                                             : targetPlace;
    }

    // Makes the reference point at nothing. CheckArgument recognises a failed argument source by
    // these negative indexes.
    static void Unset(RefValue& r) {
        r.node = -1;
        r.component = -1;
    }

    // Checks the argument against each component of the object that declares the method, so a
    // single component with an unsuitable parameter is reported even if another one would accept
    // the call.
    void CheckObjectWideBinding(RefValue& r, BindingValue& b) {
        bool any = false;
        for (const ComponentPlan& c : nodes_[static_cast<size_t>(r.node)].components)
            if (const MethodInfo* m = c.type->FindMethod(b.method)) {
                any = true;
                CheckArgument(b, *c.type, *m, r.place);
            }
        if (!any) {
            sink_.Add(BindingPlace(r.place) + ".method", "no component on object '" + r.id +
                                                             "' declares a scene-callable method '" +
                                                             b.method + "'");
            Unset(r);
        }
    }

    /// What is wrong with calling `type.m` with an argument of kind `given`, the way a call converts it.
    static std::optional<std::string> ArgumentProblem(const TypeInfo& type, const MethodInfo& m,
                                                      ValueKind given) {
        const std::string what = type.name + "." + m.name;
        if (m.arg == ValueKind::None && given != ValueKind::None)
            return what + " takes no argument, got " + ValueKindName(given);
        Value converted;
        // Tries a real conversion and throws the result away, so this check follows the rules of
        // ConvertValue without a second table of allowed pairs.
        if (m.arg != ValueKind::None && !ConvertValue(SampleOf(given), m.arg, converted))
            return what + " takes " + ValueKindName(m.arg) + ", got " + ValueKindName(given);
        return std::nullopt;
    }

    void CheckArgument(const BindingValue& b, const TypeInfo& type, const MethodInfo& m,
                       const std::string& targetPlace) {
        const std::string place = BindingPlace(targetPlace);
        // The argument is a constant unless the binding reads a field, either of a component named
        // by reference or of the registered instance of a type. In those cases the kind of that
        // field replaces the constant's kind.
        ValueKind given = KindOf(b.argument);
        const bool readsField = b.hasArgumentSource || b.argumentInstance;
        if (b.hasArgumentSource) {
            if (b.argumentSource.node < 0 || b.argumentSource.component < 0) return; // already reported
            const TypeInfo& src = TypeAt(b.argumentSource.node, b.argumentSource.component);
            // The field exists at this point: Resolve resets a source whose field is missing or
            // unreadable, and the test above has returned for it.
            given = ReadableKind(src.FindField(b.argumentField)->kind);
        } else if (b.argumentInstance) {
            given = ReadableKind(b.argumentInstance->FindField(b.argumentField)->kind);
        }
        if (auto problem = ArgumentProblem(type, m, given))
            sink_.Add(place + (readsField ? ".argFrom" : ".arg"), *problem);
    }

    // A binding that reads its argument from the registered instance of a type finds none when no
    // object of the scene carries that type. The scene still loads (the call fails when it is made),
    // so this is a warning, which `check` reports with the problems.
    void CheckArgumentInstances() {
        for (NodePlan& n : nodes_)
            for (ComponentPlan& c : n.components)
                ForEachRef(c, [&](RefValue& r, const FieldSetting&, RefRole role, BindingValue* b) {
                    // Filtering on the target role makes this run once per binding, even for one
                    // that is visited twice.
                    if (role != RefRole::BindingTarget || !b->argumentInstance) return;
                    const TypeInfo& wanted = *b->argumentInstance;
                    const bool carried = std::any_of(nodes_.begin(), nodes_.end(), [&](const NodePlan& o) {
                        return std::any_of(
                            o.components.begin(), o.components.end(),
                            [&](const ComponentPlan& k) { return lib_.Fits(wanted, *k.type); });
                    });
                    if (!carried)
                        out_.warnings.push_back({out_.label, BindingPlace(r.place) + ".argFrom.instance",
                                                 "no object of this scene has a " + wanted.name +
                                                     " component, so none is registered "
                                                     "when the binding calls; expected one in the scene"});
                });
    }

    // The calls that files named in fields make on their object (the events of the clips an animator
    // plays) must find a component of that object to take them, as a binding's call must. Warnings, as
    // above: the scene loads, and the call fails when it is made.
    void CheckObjectCalls() {
        for (const NodePlan& n : nodes_)
            for (const ComponentPlan& c : n.components)
                for (const FieldSetting& s : c.fields) {
                    // The field's rule name is the key to this lookup as well, so a field without
                    // a rule, or with one that has no object calls registered, is skipped.
                    const ObjectCallsRule* calls =
                        s.field->rule.empty() ? nullptr : lib_.types().FindObjectCalls(s.field->rule);
                    if (!calls) continue;
                    for (const FieldValue::Element& e : s.value.elements)
                        if (const auto* name = std::get_if<std::string>(&e); name && !name->empty())
                            for (const ObjectCall& call : (*calls)(lib_.root().string(), *name))
                                CheckObjectCall(n, call, c.place + "." + s.field->name);
                }
    }

    // Looks at the components of the object that holds the field. Each one that declares the
    // method has its argument checked, and a warning about a missing method is added when none
    // does.
    void CheckObjectCall(const NodePlan& n, const ObjectCall& call, const std::string& place) {
        bool any = false;
        for (const ComponentPlan& k : n.components) {
            const MethodInfo* m = k.type->FindMethod(call.method);
            if (!m) continue;
            any = true;
            if (auto problem = ArgumentProblem(*k.type, *m, KindOf(call.argument)))
                out_.warnings.push_back(
                    {out_.label, place, call.origin + " calls '" + call.method + "': " + *problem});
        }
        if (!any)
            out_.warnings.push_back({out_.label, place,
                                     call.origin + " calls '" + call.method +
                                         "', and no component on object '" + n.name +
                                         "' declares a scene-callable method of that name"});
    }

    void CheckRequired() {
        for (const NodePlan& n : nodes_)
            for (const ComponentPlan& c : n.components)
                for (const FieldInfo& f : c.type->fields) {
                    // The search starts from the type's fields and not from the plan's settings,
                    // because a field the file leaves out has no setting at all.
                    if (!f.required) continue;
                    auto s = std::find_if(c.fields.begin(), c.fields.end(),
                                          [&](const FieldSetting& x) { return x.field == &f; });
                    // A field that is present but empty counts as left out.
                    if (s == c.fields.end() || s->value.IsEmpty(f))
                        out_.warnings.push_back({out_.label, c.place + "." + f.name,
                                                 std::string("required field left empty: expected ") +
                                                     (f.isList ? "a non-empty list of " : "") +
                                                     FieldKindName(f.kind)});
                }
    }

    ContentLibrary& lib_;
    CompiledFile& out_;
    // The plan's node list. Appending may move its contents, so code that adds nodes keeps indexes
    // and copies across such calls, not references.
    std::vector<NodePlan>& nodes_;
    ProblemSink sink_;
    // Where each id written in the file was first given, for the message about duplicates. Derived
    // ids are not entered here.
    std::unordered_map<std::string, std::string> idPlaces_;
    // Registered ids in order of arrival. Entry needs the order to pick out the ids added while a
    // first copy was built, which a lookup by key could not tell it.
    std::vector<std::pair<std::string, IdTarget>> idOrder_;
    bool overflowed_ = false;
    // Ids of objects that failed to build (a prefab that does not load): references into them are
    // follow-ons of a problem already reported.
    std::vector<std::string> unbuilt_;
};

} // namespace

// Compiles one parsed document into out. Problems and warnings are left in out rather than
// returned, so the caller has to look there before using the plan. The stem matters to scenes
// alone, and out should start without nodes, because the walk appends to its plan.
void CompileFile(ContentLibrary& library, const nlohmann::ordered_json& doc, FileKind kind, std::string stem,
                 CompiledFile& out) {
    FileCompiler c(library, out);
    if (kind == FileKind::Scene)
        c.Scene(doc, stem);
    else
        c.Prefab(doc);
}

} // namespace sinkhole
