/*
 * Runs a world of objects and components: it wakes, starts and updates them, drives their waiting
 * routines, swaps scenes and frees what was destroyed. A component enters through Register, is
 * awakened and enabled at once or when construction ends, waits in the start queue, and is then
 * called from the sorted callback lists in each frame. Destroying only marks and queues;
 * FlushDestroys runs the farewell callbacks first and frees memory afterwards, because the lists
 * hold plain pointers. Frame fixes the order of all this and leaves destroys and requested loads
 * to its end. Static lookups and waits rely on g_current, which is set around frames, loads and
 * routine resumes.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "platform/core/fault.h"
#include "platform/core/reflect.h"
#include "platform/core/run_event.h"

namespace sinkhole {
namespace {
World* g_current = nullptr;

} // namespace

World* World::Current() {
    return g_current;
}

// Lower type order runs first; equal orders fall back to the creation number, which Register never
// repeats within a world. A component of order -10 made last still runs before one of order 0 made
// first.
bool World::RunsBefore(const Component* a, const Component* b) {
    const int oa = a->type().order, ob = b->type().order;
    return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
}

namespace detail {
double CurrentGameTime() {
    return g_current ? g_current->time.time : 0.0;
}
} // namespace detail

// A component's own world takes precedence over the current one. With neither, the fault is
// dropped.
void ReportFault(const Component* c, const char* callback, const char* what) {
    World* w = c ? &c->world() : g_current;
    if (w) w->RecordFault(c, callback, what);
}

// Worlds nest: the newest becomes current and remembers the one before it. The log gets the
// addresses of the clock fields, not their values, so it can follow the time as it advances.
World::World() {
    previousCurrent_ = g_current;
    g_current = this;
    log.SetClock(&time.frameCount, &time.unscaledTime);
}

World::~World() {
    // Components leave the game's event lists as they are disabled; nothing else runs: the world is
    // going away, not unloading a scene.
    for (auto& o : objects_)
        for (auto& c : o->components_)
            Disable(*c);
    // Destroying a suspended routine runs the destructors of its locals, so this happens while the
    // components they may refer to still exist.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // With the mark set, Enable and isActiveAndEnabled treat the component as gone, whatever runs
    // while the objects are freed. Modules go after the objects, so component destructors can
    // still reach them.
    for (auto& o : objects_)
        for (auto& c : o->components_)
            c->destroyPending_ = true;
    objects_.clear();
    modules_.clear();
    if (g_current == this) g_current = previousCurrent_;
}

// The counter is shared by all worlds, so an id means the same slot in each world's module list.
size_t World::NextModuleId() {
    static size_t next = 0;
    return next++;
}

// Slots skipped by the growth stay null: storing id 5 in a list of 2 makes it 6 long, with 2 to 4
// empty.
void World::SetModule(size_t id, std::shared_ptr<void> m) {
    if (modules_.size() <= id) modules_.resize(id + 1);
    modules_[id] = std::move(m);
}

void World::MissingModule(const std::type_info& type) {
    const std::string name = detail::DemangledName(type);
    throw std::logic_error("engine module " + name +
                           " is not set up in this world: install it with `world.Emplace<" + name +
                           ">()` before the scene loads (the game's session installs every module in "
                           "app/run/session.cpp; tests use test::TestWorld)");
}

void World::AddHook(Stage stage, std::function<void()> hook) {
    hooks_[static_cast<int>(stage)].push_back(std::move(hook));
}

// The clock is read only for stages whose bit is set in profiledStages. Seconds add up over calls
// until someone resets them, and a stage without hooks adds nothing.
void World::RunHooks(Stage s) {
    auto& list = hooks_[static_cast<int>(s)];
    if (list.empty()) return;
    const bool timed = (profiledStages & StageBit(s)) != 0;
    const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    for (size_t i = 0; i < list.size(); ++i)
        RunGuarded(nullptr, "engine hook", list[i]);
    if (timed)
        stageSeconds[static_cast<int>(s)] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void World::Emit(std::string type) {
    Emit(std::move(type), nlohmann::json::object());
}

// Without a sink the event is dropped. The stamp is unscaled time, so events keep advancing while
// the time scale is 0.
void World::Emit(std::string type, nlohmann::json fields) {
    if (!runEventSink_) return;
    RunEvent e;
    e.frame = time.frameCount;
    e.t = time.unscaledTime;
    e.type = std::move(type);
    e.fields = std::move(fields);
    runEventSink_->Emit(e);
}

// A null component stands for the engine itself. The count and the log line are kept even when no
// event sink is set.
void World::RecordFault(const Component* c, const char* callback, const char* what) {
    ++faults_;
    const std::string component = c ? c->type().name : "engine";
    const std::string object = c ? c->gameObject().name() : "";
    log.Error("fault in " + component + "." + callback + (c ? " on '" + object + "'" : std::string()) + ": " +
              what);
    Emit("fault", {{"component", component}, {"object", object}, {"callback", callback}, {"what", what}});
}

// --- objects ---------------------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *o;
    // The slot the object is about to take; DestroyNow finds it by this index and must keep it
    // right when objects move.
    ref.storageIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    if (parent) {
        // The link is made by hand, so the active flag and the dirty mark have to be settled here
        // too. No callbacks are due, as the object has no components yet.
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
        ref.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
        ref.transform_.MarkDirty();
    } else {
        roots_.push_back(&ref);
    }
    return ref;
}

// The swap hands over the list without copying and leaves the caller's old buffer behind for the
// next round of writes.
void World::TakeWrittenTransforms(std::vector<Transform*>& out) {
    out.clear();
    out.swap(written_);
    ++takes_;
}

// Searches depth first in root order and returns the first match. An inactive object hides its
// whole subtree: a button under an inactive menu is not found. An object waiting to be destroyed
// is still found until the flush.
GameObject* World::Find(std::string_view name) const {
    struct Walk {
        static GameObject* In(GameObject& o, std::string_view n) {
            if (!o.activeInHierarchy()) return nullptr;
            if (o.name() == n) return &o;
            for (Transform* c : o.transform().children())
                if (GameObject* f = In(c->gameObject(), n)) return f;
            return nullptr;
        }
    };
    for (GameObject* r : roots_)
        if (GameObject* f = Walk::In(*r, name)) return f;
    return nullptr;
}

// The whole tree is marked at once, but only its top is queued, since RetireTree walks the
// descendants itself. Nothing is freed before FlushDestroys.
void World::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    struct Mark {
        static void Tree(GameObject& o) {
            o.destroyPending_ = true;
            for (auto& c : o.components_)
                c->destroyPending_ = true;
            for (Transform* ch : o.transform().children())
                Tree(ch->gameObject());
        }
    };
    Mark::Tree(object);
    destroyQueue_.push_back(object.handle());
}

void World::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    componentDestroyQueue_.push_back(component.handle());
}

// PerformLoad checks the surviving flag on roots only, so a child must leave its parent first or
// it would go down with it.
void World::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) object.transform().SetParent(nullptr);
    object.survivesLoads_ = true;
}

// --- life cycle ------------------------------------------------------------------------------------

void World::Register(Component& c) {
    // The number is the tie-breaker of RunsBefore, and EndConstruction relies on it growing in the
    // order of registration.
    c.sequence_ = nextSequence_++;
    const uint32_t cb = c.type().callbacks;
    if (cb & kHasFixedUpdate) fixedUpdates_.incoming.push_back(&c);
    if (cb & kHasUpdate) updates_.incoming.push_back(&c);
    if (cb & kHasLateUpdate) lateUpdates_.incoming.push_back(&c);
    // While a scene is being built, components are only collected, so that none wakes up before
    // its neighbours exist; EndConstruction wakes them.
    if (constructionDepth_ > 0) {
        constructed_.push_back(&c);
        return;
    }
    if (c.gameObject().activeInHierarchy()) {
        Awaken(c);
        // Awake may have disabled, deactivated or destroyed the component, so everything is tested
        // again before enabling.
        if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.destroyPending_) Enable(c);
    }
}

void World::Awaken(Component& c) {
    if (c.awoken_ || c.destroyPending_) return;
    // Set before the callback, so an Awake that toggles its own object cannot be run a second time
    // from within.
    c.awoken_ = true;
    RunGuarded(&c, "Awake", [&] { c.Awake(); });
}

// The live flag goes up before OnEnable, so a component that disables itself there still gets its
// OnDisable. Start is queued even then; RunPendingStarts skips it if it is no longer live.
void World::Enable(Component& c) {
    if (c.live_ || c.destroyPending_) return;
    c.live_ = true;
    RunGuarded(&c, "OnEnable", [&] { c.OnEnable(); });
    QueueStart(c);
}

// Only live components hear OnDisable, which pairs it with OnEnable. Pending destruction is
// deliberately not tested: a dying component still has to hear it.
void World::Disable(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    RunGuarded(&c, "OnDisable", [&] { c.OnDisable(); });
}

// The two flags keep a component in the queue at most once and let Start run once in its life,
// however often it is enabled.
void World::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
}

// Start may enable or create further components. These land in the emptied queue and form the next
// batch, so they too start before this frame's first fixed step. Order holds within a batch, not
// across batches.
void World::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        std::stable_sort(batch.begin(), batch.end(), RunsBefore);
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->started_ || c->destroyPending_) continue;
            if (!c->live_) continue; // disabled before its start: it queues again on its next enable
            c->started_ = true;
            RunGuarded(c, "Start", [&] { c->Start(); });
        }
    }
}

// Constructions may nest; only the outermost EndConstruction wakes what was collected.
void World::BeginConstruction() {
    ++constructionDepth_;
}

void World::EndConstruction() {
    if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
    std::vector<Component*> built;
    built.swap(constructed_);
    // The list is in the order of making (sequence), so grouping it by type order in a few passes
    // sorts it as RunsBefore does, without a merge sort of thousands of components at every load.
    std::vector<int> orders;
    for (const Component* c : built)
        if (std::find(orders.begin(), orders.end(), c->type().order) == orders.end())
            orders.push_back(c->type().order);
    // Components A, B and C with orders 5, 0 and 5 give the sorted orders 0 and 5, and two passes
    // yield B, A, C. Equal orders keep their order of making.
    if (orders.size() > 1) {
        std::sort(orders.begin(), orders.end());
        std::vector<Component*> sorted;
        sorted.reserve(built.size());
        for (const int order : orders)
            for (Component* c : built)
                if (c->type().order == order) sorted.push_back(c);
        built.swap(sorted);
    }
    assert(std::is_sorted(built.begin(), built.end(), RunsBefore));
    // Each component gets Awake and OnEnable before the next one's turn. An earlier callback may
    // have destroyed, deactivated or already awakened a later one; the guards in Awaken and Enable
    // make a second visit harmless.
    for (Component* c : built) {
        if (c->destroyPending_ || !c->gameObject().activeInHierarchy()) continue;
        Awaken(*c);
        if (c->enabled_ && c->gameObject().activeInHierarchy()) Enable(*c);
    }
}

// Settles the active-in-hierarchy flag of `root` and its descendants and returns, in depth-first
// order, the objects whose flag changed. Callbacks run only afterwards, so that each one sees a
// consistent hierarchy.
std::vector<Ref<GameObject>> World::SettleActiveFlags(GameObject& root) {
    std::vector<Ref<GameObject>> changed;
    struct Walk {
        static void Tree(GameObject& o, bool parentActive, std::vector<Ref<GameObject>>& out) {
            // An object switched off itself stays off under an active parent, so neither it nor
            // its subtree is reported as changed when the parent turns on.
            const bool now = parentActive && o.active_;
            if (now != o.activeInHierarchy_) out.emplace_back(&o);
            o.activeInHierarchy_ = now;
            for (Transform* c : o.transform().children())
                Tree(c->gameObject(), now, out);
        }
    };
    Transform* parent = root.transform().parent();
    // A root counts as having an active parent.
    Walk::Tree(root, parent ? parent->gameObject().activeInHierarchy() : true, changed);
    return changed;
}

void World::ActivateTree(GameObject& root) {
    for (const Ref<GameObject>& r : SettleActiveFlags(root)) {
        GameObject* o = r.get();
        if (!o) continue;
        // The size is read afresh because a callback may add components. The vector holds owning
        // pointers, so the component itself stays in place when the vector grows.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // An earlier callback switched the object off again; the rest of its components wait
            // for the next activation.
            if (!o->activeInHierarchy_) break;
            if (!c.awoken_ && constructionDepth_ > 0) continue; // awakened when its construction ends
            Awaken(c);
            if (c.enabled_ && o->activeInHierarchy_) Enable(c);
        }
    }
}

void World::DeactivateTree(GameObject& root) {
    for (const Ref<GameObject>& r : SettleActiveFlags(root)) {
        GameObject* o = r.get();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Routines are destroyed here, so reactivating the object does not resume them.
            // Disabling a single component through SetEnabled leaves its routines running.
            StopRoutinesOf(c);
            Disable(c);
        }
    }
}

// --- the frame -------------------------------------------------------------------------------------

void World::MergeIncoming(CallbackList& list) {
    if (list.incoming.empty()) return;
    list.items.insert(list.items.end(), list.incoming.begin(), list.incoming.end());
    list.incoming.clear();
    // A newcomer of lower order belongs before older entries, so the whole list is sorted. Frames
    // without newcomers have returned above.
    std::stable_sort(list.items.begin(), list.items.end(), RunsBefore);
}

// The callback is a template argument, so that each list calls its virtual function directly rather
// than through a member pointer: the walk visits every updating component of the scene each frame.
template <void (Component::*Fn)()> void World::RunList(CallbackList& list, const char* name) {
    MergeIncoming(list);
    // Components added during the walk wait in `incoming`, so the walk sees a fixed list.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        // Disabled and not yet started components stay in the list, so state is tested right
        // before each call; an earlier callback in the same walk may have changed it.
        if (!c->live_ || !c->started_ || c->destroyPending_) continue;
        // An exception costs only that component's call; it is recorded and the walk goes on.
        try {
            (c->*Fn)();
        } catch (const std::exception& e) {
            RecordFault(c, name, e.what());
        } catch (...) {
            RecordFault(c, name, "unknown exception");
        }
    }
}

// One flag records the wish, another whether the component has really left the list. Sitting out
// and back in before the next sweep therefore changes nothing, and the component is not listed
// twice.
void World::SitOutFixedUpdate(Component& c, bool sitOut) {
    if (c.sitsOutFixedUpdate_ == sitOut) return;
    c.sitsOutFixedUpdate_ = sitOut;
    if (sitOut) {
        fixedUpdates_.sittingOut = true;
    } else if (c.outOfFixedUpdates_) {
        // Merging sorts it back into its place by execution order and creation.
        c.outOfFixedUpdates_ = false;
        if (!c.destroyDone_) fixedUpdates_.incoming.push_back(&c);
    }
}

// Between walks, so that no walk loses its place in the list.
void World::TakeOutSittingOut(CallbackList& list) {
    if (!list.sittingOut) return;
    list.sittingOut = false;
    const auto out = [](Component* c) {
        if (!c->sitsOutFixedUpdate_) return false;
        c->outOfFixedUpdates_ = true;
        return true;
    };
    std::erase_if(list.items, out);
    std::erase_if(list.incoming, out);
}

void World::RunFixedStep() {
    // Callbacks inside the step read the fixed step as deltaTime; the frame's own value is put
    // back for Update.
    const float frameDelta = time.deltaTime;
    time.inFixedStep = true;
    time.deltaTime = time.fixedDeltaTime;
    TakeOutSittingOut(fixedUpdates_);
    RunList<&Component::FixedUpdate>(fixedUpdates_, "FixedUpdate");
    RunHooks(Stage::Physics);
    time.inFixedStep = false;
    time.deltaTime = frameDelta;
}

void World::Frame(float realSeconds) {
    World* saved = g_current;
    g_current = this;
    inFrame_ = true;

    // At time scale 1 a hitch of 2 s counts as 1/3 s, which owes 16 or 17 steps of 0.02 s rather
    // than 100.
    const float unscaled = std::clamp(realSeconds, 0.0f, Time::kMaxFrameTime);
    const float scale = std::max(0.0f, time.timeScale);
    time.frameCount += 1;
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * scale;
    time.unscaledTime += unscaled;
    time.time += time.deltaTime;

    RunHooks(Stage::Input);
    // Starts come before the steps and updates, so a component enabled during this frame's Update
    // starts in the next frame.
    RunPendingStarts();

    // Unspent time carries over. At 60 frames per second and a 0.02 s step, the first frame runs
    // no step and the next five run one each. The small tolerance accepts a sum that rounding left
    // just short of a step, and a step of zero or less runs nothing instead of looping forever.
    fixedOwed_ += time.deltaTime;
    const double step = time.fixedDeltaTime;
    while (step > 0 && fixedOwed_ + 1e-7 >= step) {
        fixedOwed_ -= step;
        RunFixedStep();
    }

    RunList<&Component::Update>(updates_, "Update");
    RunRoutines();
    RunHooks(Stage::Tweens);
    RunHooks(Stage::Animation);
    RunList<&Component::LateUpdate>(lateUpdates_, "LateUpdate");
    RunHooks(Stage::Cameras);
    RunHooks(Stage::Render);

    // Freed only after rendering, so component pointers held by the lists stay valid throughout
    // the frame's walks.
    FlushDestroys();
    if (pendingLoad_) {
        const int index = *pendingLoad_;
        // Cleared before loading, so that a load requested by the new scene's callbacks is kept
        // for the end of the next frame.
        pendingLoad_.reset();
        PerformLoad(index);
    }
    RunHooks(Stage::EndOfFrame);
    inFrame_ = false;
    g_current = saved ? saved : this;
}

// --- routines --------------------------------------------------------------------------------------

void Component::StartRoutine(Routine routine) {
    world().StartRoutine(*this, std::move(routine));
}
void Component::StopAllRoutines() {
    world().StopRoutinesOf(*this);
}

void World::StartRoutine(Component& owner, Routine r) {
    // The world now owns the coroutine frame and must destroy it on every path. An owner that is
    // inactive or going away ends the routine before its first line.
    Routine::Handle h = r.Release();
    if (!h) return;
    if (!owner.gameObject().activeInHierarchy() || owner.destroyPending_) {
        h.destroy();
        return;
    }
    RoutineEntry e{Ref<Component>(&owner), h};
    // The routine runs at once up to its first wait and is listed only if it is still waiting.
    if (ResumeRoutine(e)) routines_.push_back(e);
}

// Runs the routine up to its next wait; false when it has ended (returned, faulted or was stopped).
bool World::ResumeRoutine(RoutineEntry& e) {
    World* saved = g_current;
    // WaitForSeconds takes its start time from the current world, so this world has to be current
    // while the routine runs.
    g_current = this;
    // Defaults for a wait that sets neither field: the routine is due again at the next pass.
    e.handle.promise().waitsFrame = false;
    e.handle.promise().wakeAt = time.time;
    e.handle.resume();
    g_current = saved;
    auto& p = e.handle.promise();
    // The promise stored the exception; it is rethrown only to read its message.
    if (p.fault) {
        try {
            std::rethrow_exception(p.fault);
        } catch (const std::exception& ex) {
            RecordFault(e.owner.get(), "routine", ex.what());
        } catch (...) {
            RecordFault(e.owner.get(), "routine", "unknown exception");
        }
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    // A finished routine stays suspended at its end and does not free itself.
    if (e.handle.done()) {
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    return true;
}

// Routines started during the pass are appended beyond n; they have already run to their first
// wait. Entries are copied because such an append may move the vector.
void World::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry e = routines_[i];
        if (!e.handle) continue;
        auto& p = e.handle.promise();
        // A wait of 3 s begun at game time 10 is due in the first pass at 13 or later.
        if (!p.waitsFrame && p.wakeAt > time.time) continue;
        routines_[i].handle = {}; // while it runs it is not in the list, so stopping it cannot destroy it
        if (ResumeRoutine(e)) {
            Component* owner = e.owner.get();
            if (owner && owner->gameObject().activeInHierarchy() && !owner->destroyPending_)
                routines_[i] = e;
            else
                e.handle.destroy(); // its object was deactivated or destroyed while it ran
        }
    }
    // Emptied entries are removed only after the walk, so the indices above stay right.
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// Entries are emptied, not erased, because a running routine can lead here in the middle of
// RunRoutines. That pass or ForgetRetired removes them.
void World::StopRoutinesOf(const Component& c) {
    for (auto& r : routines_) {
        if (r.handle && r.owner.id() == c.handle()) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

// --- destroying and loading ------------------------------------------------------------------------

namespace {
// Parents come before their children; FlushDestroys walks the result backwards to free children
// first.
void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children())
        CollectTree(c->gameObject(), out);
}
} // namespace

// Works in two phases: all callbacks run first, then memory is freed, so a callback can still
// reach other dying objects.
void World::FlushDestroys() {
    std::vector<GameObject*> dyingObjects;
    std::vector<Component*> dyingComponents;
    // Destroy callbacks may ask for more destroys: run until nothing more is asked.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<HandleId> objects, components;
        objects.swap(destroyQueue_);
        components.swap(componentDestroyQueue_);
        // If a child and then its parent were destroyed, both are queued. The child is retired on
        // its own, and the parent's walk skips its components as done.
        for (HandleId id : objects)
            if (GameObject* o = detail::ObjectOf(id); o && !o->destroyDone_) {
                RetireTree(*o);
                dyingObjects.push_back(o);
            }
        for (HandleId id : components) {
            auto* c = static_cast<Component*>(HandleTable::Lookup(id, HandleTable::Kind::Component));
            if (!c || c->destroyDone_ || c->gameObject().destroyDone_) continue;
            RetireComponent(*c);
            dyingComponents.push_back(c);
        }
    }
    if (dyingObjects.empty() && dyingComponents.empty()) return;
    // Must come before anything is freed: the callback lists hold plain pointers.
    ForgetRetired();
    for (Component* c : dyingComponents) {
        // Its object was retired in a later round, and the component is freed along with it.
        if (c->gameObject().destroyDone_) continue;
        auto& list = c->gameObject().components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (GameObject* o : dyingObjects) {
        if (!o->transform_.parent_) std::erase(roots_, o);
        o->transform_.DetachFromParent();
        std::vector<GameObject*> tree;
        CollectTree(*o, tree);
        for (auto it = tree.rbegin(); it != tree.rend(); ++it)
            DestroyNow(**it);
    }
}

// The disable and destroy callbacks of a whole tree; every object of it is marked first, so that
// the callbacks see the whole tree as going.
void World::RetireTree(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* t : tree)
        t->destroyDone_ = true;
    // The whole tree hears OnDisable before any of it hears OnDestroy.
    for (GameObject* t : tree)
        for (auto& c : t->components_) {
            StopRoutinesOf(*c);
            Disable(*c);
        }
    // Every component of the tree leaves the world's lists; only awoken ones hear OnDestroy.
    for (GameObject* t : tree)
        for (auto& c : t->components_) {
            if (c->destroyDone_) continue;
            c->destroyDone_ = true;
            if (c->awoken_) RunGuarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        }
}

// The component's object lives on; FlushDestroys later removes the component from it, which frees
// it.
void World::RetireComponent(Component& c) {
    StopRoutinesOf(c);
    Disable(c);
    c.destroyDone_ = true;
    if (c.awoken_) RunGuarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
}

// Takes retired components out of every list the frame walks.
void World::ForgetRetired() {
    for (CallbackList* l : {&fixedUpdates_, &updates_, &lateUpdates_}) {
        std::erase_if(l->items, [](Component* c) { return c->destroyDone_; });
        std::erase_if(l->incoming, [](Component* c) { return c->destroyDone_; });
    }
    std::erase_if(pendingStarts_, [](Component* c) { return c->destroyDone_; });
    std::erase_if(constructed_, [](Component* c) { return c->destroyDone_; });
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// Frees one object whose callbacks have run; children are freed before their parents.
void World::DestroyNow(GameObject& o) {
    // The last object fills the gap, so removal takes constant time. Freeing slot 1 of 5 moves the
    // object of slot 4 there and sets its index to 1. The list is therefore not in order of
    // creation.
    const size_t index = o.storageIndex_;
    if (index != objects_.size() - 1) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->storageIndex_ = index;
    }
    objects_.pop_back();
}

// Only one request is kept; a later one in the same frame replaces it.
void World::RequestLoad(int index) {
    pendingLoad_ = index;
}

Result<Done> World::LoadNow(int index) {
    // Inside a frame (or a load) the world is walking the lists that a load frees.
    if (inFrame_ || loading_) {
        std::string refusal = "LoadNow(" + std::to_string(index) +
                              ") refused during a frame: it would free the objects the frame is walking; use "
                              "RequestLoad, which loads at the end of the frame";
        log.Error(refusal);
        return Fail(std::move(refusal));
    }
    World* saved = g_current;
    g_current = this;
    FlushDestroys();
    PerformLoad(index);
    g_current = saved ? saved : this;
    if (loadError_) return Fail(*loadError_);
    return Done{};
}

// The old scene goes before the new one is tried, so a failed load leaves only the surviving
// objects and an active scene of -1. The reason stays in loadError_, where LoadNow picks it up.
void World::PerformLoad(int index) {
    loading_ = true;
    struct LoadEnds {
        bool& flag;
        ~LoadEnds() { flag = false; }
    } ends{loading_};
    for (GameObject* r : std::vector<GameObject*>(roots_))
        if (!r->survivesLoads_) Destroy(*r);
    FlushDestroys();
    loadError_.reset();
    if (!sceneSource_) {
        loadError_ = "no scene list is set up";
        activeScene_ = -1;
        return;
    }
    if (index < 0 || index >= sceneSource_->SceneCount()) {
        loadError_ = "scene load: build index " + std::to_string(index) +
                     " is outside the build list (0 to " + std::to_string(sceneSource_->SceneCount() - 1) +
                     ")";
        activeScene_ = -1;
        return;
    }
    BeginConstruction();
    std::optional<std::string> error;
    try {
        if (const Result<Done> built = sceneSource_->Build(index, *this); !built) error = built.error();
    } catch (const std::exception& e) {
        error = std::string("scene load failed: ") + e.what();
    }
    if (error) {
        // Nothing of a broken scene wakes up: drop what was built without callbacks.
        std::vector<Component*> built;
        // The depth is lowered directly because EndConstruction would wake the components. Never
        // awoken, they are freed without OnEnable or OnDestroy.
        built.swap(constructed_);
        --constructionDepth_;
        for (GameObject* r : std::vector<GameObject*>(roots_))
            if (!r->survivesLoads_) Destroy(*r);
        FlushDestroys();
        loadError_ = std::move(error);
        activeScene_ = -1;
        return;
    }
    // Set, and the event emitted, before anything wakes: Awake already sees the new scene, and
    // events it causes follow the scene event.
    activeScene_ = index;
    ++sceneLoads_;
    Emit("scene", {{"index", index}, {"name", sceneSource_->SceneName(index)}});
    EndConstruction();
    // Listeners run after the scene's Awake and OnEnable calls but before its Start calls, which
    // wait for the next frame.
    for (auto& cb : onSceneLoaded)
        RunGuarded(nullptr, "scene loaded", [&] { cb(index); });
}

// --- Component -------------------------------------------------------------------------------------

Component::~Component() {
    HandleTable::Release(handle_);
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !destroyPending_;
}

// Does nothing for a component not yet attached to an object or a type without FixedUpdate, which
// has no entry to remove.
void Component::SitOutFixedUpdate(bool sitOut) {
    if (object_ && (type().callbacks & kHasFixedUpdate)) world().SitOutFixedUpdate(*this, sitOut);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World& w = world();
    // On an inactive object only the wish is recorded; ActivateTree acts on it later.
    if (destroyPending_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        if (!awoken_) {
            if (w.constructing()) return;
            w.Awaken(*this);
        }
        // Awake may have disabled the component or its object again.
        if (enabled_ && object_->activeInHierarchy()) w.Enable(*this);
    } else {
        w.Disable(*this);
    }
}

} // namespace sinkhole
