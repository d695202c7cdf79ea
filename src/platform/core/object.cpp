/*
 * Keeps a tree of transforms whose world poses are worked out late, and the objects that own them.
 * A write stores local values and marks the subtree dirty; the next read of a world pose rebuilds
 * it, dirty ancestors first. Writes that concern watched transforms are also listed in the world,
 * independently of the dirty flags. Objects enter themselves and their components in the handle
 * table and leave activation and component registration to the world.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace sinkhole {
namespace {
// One counter for all transforms, raised before use: the first stamp given is 1, and 0 means never
// marked.
uint64_t g_changeStamp = 0;
}

// --- Transform -------------------------------------------------------------------------------------

// The object's world is set before its transform is made (it is the object's first member).
Transform::Transform(GameObject& owner) : owner_(&owner), owningWorld_(&owner.world()) {}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_->name() == name) return c;
    return nullptr;
}

// A transform counts as a child of itself; SetParent relies on this to refuse a transform as its
// own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform::~Transform() {
    World& world = *owningWorld_;
    // The world lists raw pointers, so a transform listed in the current take must leave the list
    // before it dies. An older listedAt_ spares the search.
    if (listedAt_ == world.takes_) std::erase(world.written_, this);
}

void Transform::MarkDirty() {
    // Comes before the marking, which stops at a transform that is already dirty and would hide
    // this write from the watchers.
    if (watchedBelow_ > 0) ListWritten();
    MarkDirtyBelow();
}

void Transform::MarkDirtyBelow() {
    // A dirty transform has dirty descendants already, and nobody has read its pose since.
    if (dirty_) return;
    dirty_ = true;
    changeStamp_ = ++g_changeStamp;
    for (Transform* c : children_)
        c->MarkDirtyBelow();
}

// Every write is listed, also to a pose nobody read since the last one (which leaves the stamp). A
// listed transform has every watched transform below it listed too, until the list is taken (which
// counts a take, so that no flag need be cleared).
void Transform::ListWritten() {
    World& world = *owningWorld_;
    if (listedAt_ == world.takes_) return;
    listedAt_ = world.takes_;
    if (watchers_ > 0) world.written_.push_back(this);
    for (Transform* c : children_)
        if (c->watchedBelow_ > 0) c->ListWritten();
}

void Transform::Watch() {
    ++watchers_;
    AddWatchedBelow(1);
}

void Transform::Unwatch() {
    // The count is unsigned: going below 0 would wrap and leave the transform watched for good.
    if (watchers_ == 0) return;
    --watchers_;
    AddWatchedBelow(-1);
}

// Keeps the ancestors' totals in step, which is what lets ListWritten pass over subtrees without
// watchers. `n` is signed so that a removal takes the same walk: 3 with n = -1 becomes 2.
void Transform::AddWatchedBelow(int64_t n) {
    if (n == 0) return;
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ = static_cast<uint32_t>(t->watchedBelow_ + n);
}

void Transform::UpdateWorld() const {
    // A clean transform has clean ancestors, since marking one marks what hangs below it, so there
    // is no need to look further up.
    if (!dirty_) return;
    // T * R * S written out: the rotation's columns scaled, the translation in the last column.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 local(Vec4(r[0] * localScale_.x, 0), Vec4(r[1] * localScale_.y, 0), Vec4(r[2] * localScale_.z, 0),
               Vec4(localPosition_, 1));
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        // Composed apart from the matrix, whose columns also carry scale and would not give a
        // plain rotation back.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::position() const {
    UpdateWorld();
    return Vec3(world_[3]);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

// A dirty transform stays dirty after this call: its own matrix is still built only when another
// method needs it.
void Transform::WorldPose(Vec3& position, Quat& rotation) const {
    if (!dirty_) {
        position = Vec3(world_[3]);
        rotation = worldRotation_;
    } else if (!parent_) {
        position = localPosition_;
        rotation = localRotation_;
    } else {
        // The last column of parent * local (UpdateWorld), summed in the same order.
        parent_->UpdateWorld();
        const Mat4& p = parent_->world_;
        // With a parent at (10, 0, 0), unrotated and scaled by 2, a local (1, 0, 0) gives 1 * 2 +
        // 10 = 12 on x.
        position = Vec3(p[0] * localPosition_.x + p[1] * localPosition_.y + p[2] * localPosition_.z + p[3]);
        rotation = parent_->worldRotation_ * localRotation_;
    }
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

const Mat4& Transform::localToWorld() const {
    UpdateWorld();
    return world_;
}

Mat4 Transform::worldToLocal() const {
    // The stamp moves on every change of the world pose (UpdateWorld first settles a pending one).
    UpdateWorld();
    if (!inverse_ || inverse_->stamp != changeStamp_) {
        if (!inverse_) inverse_ = std::make_unique<InverseWorld>();
        inverse_->matrix = glm::inverse(world_);
        inverse_->stamp = changeStamp_;
    }
    return inverse_->matrix;
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    return Vec3(localToWorld() * Vec4(p, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    return Vec3(worldToLocal() * Vec4(p, 1));
}

void Transform::SetPosition(Vec3 p) {
    // Undoes the parent's matrix: under a parent at (10, 0, 0) scaled by 2, a world x of 12 is
    // stored as (12 - 10) / 2 = 1.
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p;
    MarkDirty();
}

void Transform::SetRotation(Quat q) {
    // Solves parent * local = q for the local rotation; normalising keeps rounding from building
    // up over repeated writes.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    if (parent_) {
        localPosition_ = Vec3(parent_->worldToLocal() * Vec4(p, 1));
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // The old ancestors give up the watchers of the whole subtree, which needs the link still in
    // place. The world's list of roots is left to the caller.
    parent_->AddWatchedBelow(-static_cast<int64_t>(watchedBelow_));
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    World& world = owner_->world();
    // A loop in the parent chain would keep root() and the other upward walks from ending.
    if (parent && parent->IsChildOf(*this)) {
        world.log.Error("SetParent refused: '" + parent->owner_->name() + "' is '" + owner_->name() +
                        "' or one of its descendants");
        return;
    }
    // Taken before the links change, because these values come from the old chain of parents.
    // Reading the position also leaves this transform clean, so that MarkDirty below takes effect
    // even when the world pose is not kept.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    auto& roots = world.roots_;
    // A parentless object stands in the roots and a parented one does not, so each move between
    // the two updates that list.
    if (!parent_) roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
    DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
        parent->AddWatchedBelow(watchedBelow_);
    } else {
        roots.push_back(owner_);
    }
    if (worldPositionStays) {
        dirty_ = true; // force recomputation below without touching descendants twice
        if (parent_) {
            localPosition_ = Vec3(parent_->worldToLocal() * Vec4(worldPos, 1));
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            // Divides the parent's scale out per axis: a world scale of 6 under a parent of 2 is
            // stored as 3. An axis where the parent has 0 keeps the world value instead of
            // dividing by zero.
            const Vec3 ps = parent_->lossyScale();
            localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                               ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                               ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
        // Lowered again because MarkDirty stops at a dirty transform: the stamp would not move and
        // the descendants would keep their old poses.
        dirty_ = false;
    }
    MarkDirty();
    // A root has no parent to hold it back, so its own flag decides. The world is called only when
    // the result flips, as when an active object moves under an inactive parent.
    const bool parentActive = parent_ ? parent_->owner_->activeInHierarchy() : true;
    const bool shouldBeActive = owner_->active_ && parentActive;
    if (shouldBeActive != owner_->activeInHierarchy_) {
        if (shouldBeActive)
            world.ActivateTree(*owner_);
        else
            world.DeactivateTree(*owner_);
    }
}

// --- GameObject ------------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {
    handle_ = HandleTable::Register(this, HandleTable::Kind::Object);
}

GameObject::~GameObject() {
    // Destroys the components while the object's handle is still registered; left to member
    // destruction, they would go after its release.
    components_.clear();
    HandleTable::Release(handle_);
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active)
        world_->ActivateTree(*this);
    else
        world_->DeactivateTree(*this);
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    auto c = type.create();
    Component& ref = *c;
    Attach(std::move(c), type);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    // Stays valid after `c` is moved, since the list holds pointers and the component itself does
    // not move when the list grows.
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = &type;
    ref.handle_ = HandleTable::Register(&ref, HandleTable::Kind::Component);
    components_.push_back(std::move(c));
    // Comes last because awake and enable may run from here: by now the component has its object,
    // type and handle, and GetComponent finds it.
    world_->Register(ref);
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type().name == typeName) return c.get();
    return nullptr;
}

} // namespace sinkhole
