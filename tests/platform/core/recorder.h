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
#include "support/test_world.h"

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

} // namespace sinkhole::test
