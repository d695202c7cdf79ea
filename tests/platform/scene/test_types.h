/*
 * Lets JSON content reach C++ members that tests can read: the Reflect functions give the names a
 * scene may use, and TestTypes gathers the types in the registry that Content::Open takes. Content
 * comes from a fixture folder or from a TempContent, and once a scene is loaded, At finds its
 * objects by path. Registered and LifeRecorder hold static state that tests in one process share,
 * so a test that uses it has to set it up and clear it.
 */
#pragma once
// Component types for the scene tests: one declares a field of every kind, one takes bound calls,
// one records its life cycle, and a temporary content root built from inline files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/scene/scene.h"
#include "source_paths.h"
#include "support/temp_folder.h"

namespace sinkhole::test {

// Every method leaves a trace in a public member, and the initial zeros, false and empty text mean
// that nothing was called.
class Target : public Component {
public:
    int restarts = 0, count = 0;
    float speed = 0;
    bool flag = false;
    std::string said;
    void Restart() { ++restarts; }
    void SetCount(int n) { count = n; }
    void SetSpeed(float s) { speed = s; }
    void SetFlag(bool b) { flag = b; }
    void Say(std::string s) { said = std::move(s); }
    // The strings are the names a binding gives as its "method"; changing one breaks the content
    // that uses it.
    static void Reflect(TypeBuilder<Target>& t) {
        t.Name("Target")
            .Method("Restart", &Target::Restart)
            .Method("SetCount", &Target::SetCount)
            .Method("SetSpeed", &Target::SetSpeed)
            .Method("SetFlag", &Target::SetFlag)
            .Method("Say", &Target::Say);
    }
};

enum class Mode { Slow, Fast };

class Everything : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 size{0};
    Vec3 offset{0};
    Color tint;
    Quat turn{1, 0, 0, 0};
    Ref<GameObject> other;
    Ref<Transform> otherTransform;
    Ref<Target> target, targetImplicit, targetById;
    std::vector<int> numbers;
    std::vector<Ref<GameObject>> objects;
    Mode mode = Mode::Slow;
    // Marked Required in Reflect, so content has to mention it for each Everything, if only as
    // null. The other fields may be left out and keep the values set here.
    Ref<GameObject> needed;
    Binding onPress, onCount, onSpeed, onSay, onAll;
    // Required() follows the field it applies to, so a field inserted between the two would take
    // over the requirement.
    static void Reflect(TypeBuilder<Everything>& t) {
        t.Name("Everything")
            .Field("flag", &Everything::flag)
            .Field("count", &Everything::count)
            .Field("speed", &Everything::speed)
            .Field("label", &Everything::label)
            .Field("size", &Everything::size)
            .Field("offset", &Everything::offset)
            .Field("tint", &Everything::tint)
            .Field("turn", &Everything::turn)
            .Field("other", &Everything::other)
            .Field("otherTransform", &Everything::otherTransform)
            .Field("target", &Everything::target)
            .Field("targetImplicit", &Everything::targetImplicit)
            .Field("targetById", &Everything::targetById)
            .Field("numbers", &Everything::numbers)
            .Field("objects", &Everything::objects)
            .CustomField("mode", &Everything::mode, "\"slow\" or \"fast\"",
                         [](void* f, const nlohmann::json& v) -> Result<Done> {
                             // The field arrives as a bare pointer, so the cast has to agree with
                             // the type of the member named above. Matching is exact: "Fast" or
                             // "medium" fails, and the field keeps its value.
                             if (v == "slow")
                                 *static_cast<Mode*>(f) = Mode::Slow;
                             else if (v == "fast")
                                 *static_cast<Mode*>(f) = Mode::Fast;
                             else
                                 return Fail("\"slow\" or \"fast\"");
                             return Done{};
                         })
            .Field("needed", &Everything::needed)
            .Required()
            .Field("onPress", &Everything::onPress)
            .Field("onCount", &Everything::onCount)
            .Field("onSpeed", &Everything::onSpeed)
            .Field("onSay", &Everything::onSay)
            .Field("onAll", &Everything::onAll);
    }
};

/// A single-instance type: bindings in any file may read its registered instance's fields.
class Registered : public Component {
public:
    // An inline static is one object across all the test files that include this header. If two
    // instances wake, the later one replaces the earlier.
    static inline Ref<Registered> Instance;
    std::string label;
    Vec3 where{0};
    void Awake() override { Instance = Ref<Registered>(this); }
    // SingleInstance receives the address of the static reference, not its value, so a binding can
    // find whichever instance is registered when it is invoked.
    static void Reflect(TypeBuilder<Registered>& t) {
        t.Name("Registered")
            .SingleInstance(&Registered::Instance)
            .Field("label", &Registered::label)
            .Field("where", &Registered::where);
    }
};

/// Writes "object.Callback" lines to a journal shared by the test.
class LifeRecorder : public Component {
public:
    // Not owned. While it is null nothing is recorded, so scenes with a LifeRecorder also load in
    // tests that set no journal.
    static inline std::vector<std::string>* journal = nullptr;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // Declares no fields. The "enabled" key that scenes give it is handled for components in
    // general.
    static void Reflect(TypeBuilder<LifeRecorder>& t) { t.Name("LifeRecorder"); }

private:
    // The object A1 waking gives the line "A1.Awake". The name is read at the time of the call.
    void Note(const char* what) {
        if (journal) journal->push_back(gameObject().name() + "." + what);
    }
};

// A component type left out here makes a scene that uses it fail to load with "unknown component
// type".
inline TypeRegistry TestTypes() {
    TypeRegistry r;
    r.Add<Target>();
    r.Add<Everything>();
    r.Add<LifeRecorder>();
    r.Add<Registered>();
    return r;
}

inline std::filesystem::path Fixture(const std::string& rel) {
    return std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "scene" / rel;
}

/// A content root in a fresh temporary folder, made of files given inline; removed at the end.
class TempContent {
public:
    // Member initializers run before this body, so the folder already exists when the files are
    // written.
    explicit TempContent(const std::map<std::string, std::string>& files) {
        for (const auto& [rel, text] : files)
            folder.Write(rel, text);
    }
    // Has to stay above root, which is initialized from its path.
    TempFolder folder{"sinkhole-scene"};
    std::filesystem::path root = folder.path();
};

/// Whether any log line contains `fragment`.
inline bool LogHas(const MemoryLogSink& log, const std::string& fragment) {
    return log.CountContaining(fragment) > 0;
}

/// The object at `path` ("Panel/Child") among the world's roots, or null.
inline GameObject* At(World& w, const std::string& path) {
    size_t start = 0;
    Transform* current = nullptr;
    // For "Panel/Child" the first pass finds the slash at 5 and looks for "Panel" among the roots;
    // the second starts at 6, finds no slash, looks for "Child" below Panel and leaves the loop.
    // An empty path still makes one pass, with an empty name.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        if (!current) {
            // Roots may share a name; the first in order wins.
            for (GameObject* r : w.roots())
                if (r->name() == part && !next) next = &r->transform();
        } else {
            next = current->Find(part);
        }
        // One missing part ends the search, so a partly matching path gives null and not the
        // deepest object found.
        if (!next) return nullptr;
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current ? &current->gameObject() : nullptr;
}

} // namespace sinkhole::test
