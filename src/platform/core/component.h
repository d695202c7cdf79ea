#pragma once
/// The base of every component, engine and game alike.
///
/// Life cycle (the world drives it; see world.h for the frame order):
///   Awake      once, when the object is first active (at load, or on its first activation)
///   OnEnable   each time the component becomes enabled on an object active in the hierarchy
///   Start      once, before its first FixedUpdate or Update, after every component of its load exists
///   FixedUpdate, Update, LateUpdate   while enabled and active
///   OnDisable  when disabled, deactivated or destroyed after an enable
///   OnDestroy  once, when destroyed (at the end of the frame) after an awake
/// Trigger callbacks reach every component of an active object, enabled or not. A component waiting to
/// be destroyed gets no further callbacks. Every callback runs behind the fault barrier.
#include "platform/core/coroutine.h"
#include <cstdint>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace sinkhole {

class GameObject;
class Transform;
class World;
class Collider;
struct TypeInfo;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// False for a component made on its own (a scratch copy that checks a scene value) that no
    /// object carries; such a component has no object and no world.
    bool attached() const { return object_ != nullptr; }
    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    HandleId handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    /// Enables or disables the component; enable and disable callbacks run at once where they apply.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyPending() const { return destroyPending_; }

    /// Starts a waiting routine owned by this component. It runs at once up to its first wait; it ends
    /// when it returns, when the object is deactivated or when the component is destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    /// Leaves (true) or rejoins (false) the world's FixedUpdate walk: for a component whose
    /// FixedUpdate has nothing to do until something outside it wakes it, so that it costs nothing on
    /// each physics step meanwhile. Leaving takes effect before the next walk, rejoining from the next
    /// walk on, in the component's usual place among the others.
    void SitOutFixedUpdate(bool sitOut);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    HandleId handle_{};
    uint64_t sequence_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; ///< OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    bool destroyDone_ = false;
    bool sitsOutFixedUpdate_ = false;
    bool outOfFixedUpdates_ = false; ///< sitting out and taken out of the world's FixedUpdate list
};

} // namespace sinkhole
