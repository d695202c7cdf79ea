#pragma once
// A component that writes every callback it receives into a shared journal, so that tests can compare
// the order of callbacks with the order the life cycle promises.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
    void Clear() { lines.clear(); }
};

class Recorder : public Component {
public:
    /// Picked up by the next recorder created, so that its awake and enable are recorded too.
    static inline Journal* next = nullptr;
    static inline std::string nextLabel;
    Journal* journal = nullptr;
    std::string label;
    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onDisable;

    void Awake() override {
        if (!journal && next) {
            journal = next;
            label = nextLabel;
        }
        Note("Awake", onAwake);
    }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void FixedUpdate() override { Note("FixedUpdate", {}); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", {}); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", {}); }

private:
    void Note(const char* what, const std::function<void(Recorder&)>& hook) {
        if (journal) journal->Add(label.empty() ? gameObject().name() : label, what);
        if (hook) hook(*this);
    }
};

/// A recorder of a type that runs earlier than the default order.
class EarlyRecorder : public Recorder {
public:
    static void Reflect(TypeBuilder<EarlyRecorder>& t) { t.Name("EarlyRecorder").Order(-10); }
};

/// A scene list whose scenes are built by functions.
class FunctionScenes : public SceneSource {
public:
    std::vector<std::function<void(World&)>> scenes;
    int SceneCount() const override { return static_cast<int>(scenes.size()); }
    std::string SceneName(int i) const override { return "scene" + std::to_string(i); }
    std::optional<std::string> Build(int i, World& w) override {
        scenes[static_cast<size_t>(i)](w);
        return std::nullopt;
    }
};

} // namespace sinkhole::test
