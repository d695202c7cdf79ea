#pragma once
/// Scene objects and their transforms.
///
/// A `GameObject` has a name, a tag, an active flag, one `Transform` and its components. It is owned
/// by its `World`; create objects with `World::CreateObject` and remove them with `World::Destroy`,
/// which takes effect at the end of the frame. Active in the hierarchy means active itself and every
/// ancestor active.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/tag.h"

namespace sinkhole {

class World;
class Component;
struct TypeInfo;

class alignas(64) Transform {
public:
    explicit Transform(GameObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();
    /// Re-parents this transform (null: to the scene root). With `worldPositionStays` the world pose
    /// is kept and the local one recomputed.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// The direct child of that name, or null.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(QuatFromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    /// `position()` and `rotation()` bit for bit, without building this transform's own world matrix
    /// (only its ancestors'), for systems that read many poses nobody else reads (the physics).
    void WorldPose(Vec3& position, Quat& rotation) const;
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    /// Approximate world scale (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(QuatFromEuler(e)); }
    /// Sets world position and rotation in one step.
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vec3 localEulerDelta) { SetLocalRotation(localRotation_ * QuatFromEuler(localEulerDelta)); }

    /// Increases whenever the world pose of this transform changes, also through an ancestor.
    /// Systems that mirror transforms (physics, rendering) compare it with what they last saw.
    uint64_t changeStamp() const { return changeStamp_; }

    /// A system that mirrors this transform (the physics) asks to hear of every write to its world
    /// pose, its own or an ancestor's, whether or not anybody has read the pose since: the transform is
    /// then listed once in `World::TakeWrittenTransforms` until the list is taken. Counted: every
    /// `Watch` is matched by an `Unwatch`.
    void Watch();
    void Unwatch();

    /// The bytes from the start of a transform that a write of its pose touches (its first two
    /// cache lines), for systems that ask for many transforms' memory ahead of writing them.
    static constexpr size_t kPoseWriteBytes = 128;

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void MarkDirtyBelow();
    void ListWritten();
    void AddWatchedBelow(int64_t n);
    void UpdateWorld() const;
    void DetachFromParent();

    // What a write of the pose touches comes first, in one cache line: the local pose, the flags and
    // stamps that mark it, and the parent that says whether the pose is local. Bodies written back
    // by the physics (thousands a step) then cost two lines, not the four or five the matrix between
    // them spread them over.
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    mutable bool dirty_ = false;
    uint32_t watchers_ = 0;     ///< Watch calls on this transform
    uint32_t watchedBelow_ = 0; ///< watchers of this transform and of all its descendants
    uint64_t changeStamp_ = 0;
    /// The world's take of written transforms in which it and every watched transform below it were
    /// listed (`World::takes_`): listed now while the two are equal.
    uint64_t listedAt_ = 0;
    Transform* parent_ = nullptr;
    // The second line: who owns it, the world a write is listed in (without reaching through the
    // object), the children a write marks.
    GameObject* owner_;
    World* owningWorld_;
    std::vector<Transform*> children_;
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    /// `glm::inverse(world_)` as of the change stamp it was taken at: children placed in world space
    /// every frame under a parent that stays put reuse it. Held apart, made on the first ask, so that
    /// the transforms nobody asks (most) stay small for the walks over them.
    struct InverseWorld {
        Mat4 matrix{1};
        uint64_t stamp = 0;
    };
    mutable std::unique_ptr<InverseWorld> inverse_;
};

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    HandleId handle() const { return handle_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return TagName(tag_); }
    TagId tagId() const { return tag_; }
    void SetTag(std::string_view tag) { tag_ = InternTag(tag); }
    void SetTag(TagId tag) { tag_ = tag; }
    bool CompareTag(std::string_view tag) const { return TagName(tag_) == tag; }
    bool CompareTag(TagId tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates the object; enable and disable callbacks run at once.
    void SetActive(bool active);
    /// True once `World::Destroy` was asked for this object or an ancestor.
    bool destroyPending() const { return destroyPending_; }
    /// Keeps the object (a root object) through scene loads.
    bool survivesLoads() const { return survivesLoads_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Adds a component of a registered or unregistered type. On an active object outside a load its
    /// awake and enable run at once.
    template <class T> T& AddComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        Attach(std::move(c), TypeOf<T>());
        return ref;
    }
    Component& AddComponent(const TypeInfo& type);
    /// Room for `count` components in all: a loader that knows how many come saves regrowing the list.
    void ReserveComponents(size_t count) { components_.reserve(count); }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The first component declared as exactly `T`, its subtypes not counted: a comparison of
    /// registered types instead of a cast per component, for types without subtypes that loads and
    /// frames look up by the thousand.
    template <class T> T* GetComponentOfExactType() const {
        for (auto& c : components_)
            if (T* t = ExactlyOf<T>(*c)) return t;
        return nullptr;
    }
    /// `c` as a `T` if it was declared as exactly that type, else null.
    template <class T> static T* ExactlyOf(Component& c) {
        return &c.type() == &TypeOf<T>() ? static_cast<T*>(&c) : nullptr;
    }
    /// The first component whose declared type name (the name scenes use) is `typeName`, or none: for
    /// reaching a component of a type the caller cannot name in code. Not for per-frame use.
    Component* GetComponentByTypeName(std::string_view typeName) const;
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object or the nearest ancestor carrying a `T`.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            const GameObject& o = t->gameObject();
            if (!includeInactive && !o.activeInHierarchy()) continue;
            if (T* c = o.GetComponent<T>()) return c;
        }
        return nullptr;
    }
    /// This object and its descendants, depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = GetComponent<T>()) return c;
        for (Transform* child : transform_.children())
            if (T* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

private:
    friend class World;
    friend class Transform;
    template <class T> static const TypeInfo& TypeOf();
    void Attach(std::unique_ptr<Component> c, const TypeInfo& type);
    void RefreshActiveInHierarchy(bool parentActive);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    World* world_;
    HandleId handle_;
    std::string name_;
    TagId tag_ = kUntagged;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool survivesLoads_ = false;
    bool destroyDone_ = false;
    size_t storageIndex_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace sinkhole

#include "platform/core/reflect.h"

template <class T> const sinkhole::TypeInfo& sinkhole::GameObject::TypeOf() {
    return sinkhole::TypeOf<T>();
}
