#pragma once
/// The world: the live scene objects, the frame loop, time, log, random numbers and the engine modules.
///
/// Frame order (`Frame`):
///   1. input is sampled (Stage::Input hooks: input sources, then the interface's button presses)
///   2. pending starts run
///   3. fixed steps, while the scaled time owed reaches the fixed step: every FixedUpdate, then the
///      physics step and its trigger callbacks (Stage::Physics hooks)
///   4. every Update
///   5. waiting routines that are due
///   6. tweens, sequences and delayed calls (Stage::Tweens), then animation (Stage::Animation)
///   7. every LateUpdate, then the camera brain (Stage::Cameras), then drawing (Stage::Render)
///   8. end of frame: requested destroys, then a requested scene load, take effect
/// Within each kind of callback components run in their type's execution order, then creation order.
/// Destroying and loading are requests: nothing is removed while the world walks its lists, so
/// callbacks may destroy anything (`Destroy`) and ask for loads (`RequestLoad`) at any time.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/result.h"
#include "platform/core/time.h"

namespace sinkhole {

class RunEventSink;

/// What the world loads scenes from (the scene module's build list).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    /// Creates the scene's objects in `world` (inside a construction); fails with a message naming
    /// file, place and expectation when the scene cannot be built.
    virtual Result<Done> Build(int buildIndex, World& world) = 0;
};

enum class Stage { Input, Physics, Tweens, Animation, Cameras, Render, EndOfFrame, Count };

/// Facts about where the game runs.
struct Application {
    /// True on desktop builds, scripted runs and the autopilot, where the mouse stands in for the
    /// finger; false on a touch device (tests set it to exercise the touch branch).
    bool isEditor = true;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time time;
    Log log;
    Random random;
    Application application;

    // --- objects ---------------------------------------------------------------------------------
    /// A new active root object (or a child of `parent`).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Destroys the object and its descendants at the end of the frame.
    void Destroy(GameObject& object);
    /// Destroys one component at the end of the frame.
    void Destroy(Component& component);
    /// Keeps `object` (and its descendants) through scene loads. An object placed under another first
    /// leaves its parent, keeping its world pose: it survives alone, not the rest of its old root.
    void DontDestroyOnLoad(GameObject& object);
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// The watched transforms (`Transform::Watch`) whose world pose was written since the last take,
    /// each once, in the order of their first write; the list starts empty again.
    void TakeWrittenTransforms(std::vector<Transform*>& out);
    /// The first active object of that name, depth first in scene order.
    GameObject* Find(std::string_view name) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (T* c = r->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : roots_)
            for (T* c : r->GetComponentsInChildren<T>(includeInactive))
                out.push_back(c);
        return out;
    }

    /// While a construction is open, new components wait: `EndConstruction` then runs awake and
    /// enable for every active object created in it, in creation order (scene loads, prefab copies).
    void BeginConstruction();
    void EndConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // --- scenes ----------------------------------------------------------------------------------
    void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* sceneSource() const { return sceneSource_; }
    /// Loads build index `index` at the end of this frame (a later request in the same frame wins).
    void RequestLoad(int index);
    /// Loads at once; for the program's first scene and for tests between frames. Fails with the load's
    /// error (also in `loadError`); refused during a frame or a load, whose lists a load would free (the
    /// refusal, naming `RequestLoad`, is in the log too).
    Result<Done> LoadNow(int index);
    int activeSceneIndex() const { return activeScene_; }
    int sceneCount() const { return sceneSource_ ? sceneSource_->SceneCount() : 0; }
    int sceneLoads() const { return sceneLoads_; }
    /// Set when a scene failed to load; the world then holds no scene and the runner stops.
    const std::optional<std::string>& loadError() const { return loadError_; }
    /// Called after each load took effect, with the build index.
    std::vector<std::function<void(int)>> onSceneLoaded;

    // --- the frame -------------------------------------------------------------------------------
    /// Runs one frame that follows `realSeconds` of real time.
    void Frame(float realSeconds);
    /// Runs one frame of the headless virtual clock (one over the target frame rate).
    void HeadlessFrame() { Frame(time.HeadlessFrameTime()); }
    void AddHook(Stage stage, std::function<void()> hook);
    /// The stages whose hooks' wall seconds add up in `stageSeconds` (benchmarks), one bit per stage
    /// (`StageBit`). Each stage timed reads the clock twice a frame (some 60 ns, a few percent of a
    /// fast headless frame), so only the stages asked for are; none by default, for one test a stage.
    uint32_t profiledStages = 0;
    static constexpr uint32_t StageBit(Stage s) { return 1u << static_cast<int>(s); }
    double stageSeconds[static_cast<int>(Stage::Count)] = {};
    /// Runs every pending start now (used by tests that drive callbacks by hand).
    void RunPendingStarts();

    // --- modules: one instance per type, owned by the world ---------------------------------------
    template <class M, class... A> M& Emplace(A&&... args) {
        auto m = std::make_shared<M>(std::forward<A>(args)...);
        M& ref = *m;
        SetModule(ModuleId<M>(), std::shared_ptr<void>(m, &ref));
        return ref;
    }
    template <class M> void Provide(std::shared_ptr<M> m) {
        SetModule(ModuleId<M>(), std::shared_ptr<void>(m, m.get()));
    }
    template <class M> M* Find() const {
        const size_t id = ModuleId<M>();
        return id < modules_.size() ? static_cast<M*>(modules_[id].get()) : nullptr;
    }
    template <class M> M& Get() const {
        M* m = Find<M>();
        if (!m) MissingModule(typeid(M));
        return *m;
    }

    // --- faults and run events ---------------------------------------------------------------------
    void SetRunEventSink(RunEventSink* sink) { runEventSink_ = sink; }
    /// A run event of that type; `fields` is an object. Only the files that pass fields need the whole
    /// JSON library, so the world's header stays light for the many files that never emit.
    void Emit(std::string type);
    void Emit(std::string type, nlohmann::json fields);
    int faultCount() const { return faults_; }
    void RecordFault(const Component* c, const char* callback, const char* what);

    /// The world whose frame is running (the most recently created one between frames).
    static World* Current();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    struct RoutineEntry {
        Ref<Component> owner;
        Routine::Handle handle;
    };
    struct CallbackList {
        std::vector<Component*> items;
        std::vector<Component*> incoming;
        bool sittingOut = false; ///< a component asked to leave the list (FixedUpdate only)
    };

    static bool RunsBefore(const Component* a, const Component* b);
    static std::vector<Ref<GameObject>> SettleActiveFlags(GameObject& root);
    void Register(Component& c);
    void Awaken(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void QueueStart(Component& c);
    void ActivateTree(GameObject& o);
    void DeactivateTree(GameObject& o);
    template <void (Component::*Fn)()> void RunList(CallbackList& list, const char* name);
    void MergeIncoming(CallbackList& list);
    void SitOutFixedUpdate(Component& c, bool sitOut);
    void TakeOutSittingOut(CallbackList& list);
    void RunFixedStep();
    void RunRoutines();
    void RunHooks(Stage s);
    void FlushDestroys();
    void RetireTree(GameObject& root);
    void RetireComponent(Component& c);
    void ForgetRetired();
    void DestroyNow(GameObject& o);
    void PerformLoad(int index);
    void StopRoutinesOf(const Component& c);
    void StartRoutine(Component& owner, Routine r);
    bool ResumeRoutine(RoutineEntry& e);
    void SetModule(size_t id, std::shared_ptr<void> m);
    [[noreturn]] static void MissingModule(const std::type_info& type);
    static size_t NextModuleId();
    template <class M> static size_t ModuleId() {
        static const size_t id = NextModuleId();
        return id;
    }

    // Watched transforms written since the last take (before objects_, which is destroyed first),
    // and how many takes there have been, counting from 1 (Transform::listedAt_).
    std::vector<Transform*> written_;
    uint64_t takes_ = 1;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> pendingStarts_;
    std::vector<HandleId> destroyQueue_;
    std::vector<HandleId> componentDestroyQueue_;
    std::vector<Component*> constructed_;
    CallbackList fixedUpdates_, updates_, lateUpdates_;
    std::vector<RoutineEntry> routines_;
    std::vector<std::function<void()>> hooks_[static_cast<int>(Stage::Count)];
    std::vector<std::shared_ptr<void>> modules_;
    SceneSource* sceneSource_ = nullptr;
    RunEventSink* runEventSink_ = nullptr;
    std::optional<int> pendingLoad_;
    std::optional<std::string> loadError_;
    int activeScene_ = -1;
    int sceneLoads_ = 0;
    uint32_t sceneGeneration_ = 1;
    int constructionDepth_ = 0;
    int faults_ = 0;
    uint64_t nextSequence_ = 1;
    double fixedOwed_ = 0;
    bool inFrame_ = false;
    bool loading_ = false;
    World* previousCurrent_ = nullptr;
};

} // namespace sinkhole
