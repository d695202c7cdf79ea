#include "platform/physics/simulation.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/core/world.h"

namespace sinkhole::physics {
namespace {

// Orders the serials so that a pair has one key whichever way round it is asked: (7, 3) and (3, 7)
// both put 3 in the high half and 7 in the low half. ColliderGone takes keys apart by these
// halves.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// The pair whose contacts Bullet is generating: the compound child callback below is told only the
// two shapes, and a shape may be shared by many colliders. Bullet steps one world at a time.
const SimObject* gNearPair[2] = {nullptr, nullptr};

// Contacts of ignored pairs are never generated: single-shape objects are filtered here, children of
// compound bodies in the compound child callback below.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTrigger(o0) || IsTrigger(o1)) return; // triggers are decided without contact generation
    const auto* s0 = static_cast<const SimObject*>(o0->getUserPointer());
    const auto* s1 = static_cast<const SimObject*>(o1->getUserPointer());
    if (o0->getUserIndex2() == kMayIgnore && o1->getUserIndex2() == kMayIgnore &&
        s0->sim->IsIgnored(s0->single->serial, s1->single->serial))
        return;
    gNearPair[0] = s0;
    gNearPair[1] = s1;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    gNearPair[0] = gNearPair[1] = nullptr;
}

// Bullet asks with the other object's whole shape and the compound's child shape. Children have
// shapes of their own that name their colliders; the other object is the pair's other side, and
// its collider the one whose shape is that object's whole shape.
bool CompoundChildFilter(const btCollisionShape*, const btCollisionShape* childShape) {
    const auto* child = static_cast<const ColliderState*>(childShape->getUserPointer());
    if (!child || !child->hasIgnores || !child->body || !gNearPair[0]) return true;
    const SimObject* other = gNearPair[0] == &child->body->sim ? gNearPair[1] : gNearPair[0];
    const ColliderState* single = other->single;
    if (!single || !single->hasIgnores) return true;
    return !child->own.sim->IsIgnored(child->serial, single->serial);
}

btTransform ColliderWorldPose(const Collider& c, Vec3 scale) {
    const Transform& t = c.transform();
    const Quat q = t.rotation();
    // The centre is in the object's own units, so it is scaled first, then rotated, then moved. A
    // centre of (1, 0, 0) with scale 2 and a quarter turn about +y ends up 2 units along -z from
    // the object.
    return ToBt(t.position() + q * (c.center() * scale), q);
}

} // namespace

// Bullet pairs two objects only when each one's mask holds the other's group, so this table has to
// stay symmetric. For example kStaticSolid leaves out kKinematicSolid, and kKinematicSolid leaves
// out kStaticSolid.
int MaskOf(int group) {
    switch (group) {
    case kStaticSolid:
        return kBodyTrigger | kDynamicSolid;
    case kStaticTrigger:
        return kKinematicSolid | kBodyTrigger | kDynamicSolid;
    case kKinematicSolid:
        return kStaticTrigger | kBodyTrigger | kDynamicSolid;
    default:
        return kStaticSolid | kStaticTrigger | kKinematicSolid | kBodyTrigger | kDynamicSolid;
    }
}

// Gives the object whose Bullet collision object really carries this collider: the body's for a
// solid on a body, otherwise the collider's own.
SimObject* ColliderState::carrier() {
    if (body && !isTrigger) return &body->sim;
    return &own;
}

Simulation::Simulation(World& world, PhysicsSettings settings)
    : world_(world), gravity_(settings.gravity), allowSleeping_(settings.allowSleeping),
      parkDistantSleepers_(settings.parkDistantSleepers && settings.allowSleeping),
      sleepAtRestFromStart_(settings.sleepAtRestFromStart),
      parkMargin_(std::max(settings.parkMargin, 1e-3f)) {
    placeholder_ = std::make_unique<btSphereShape>(0.05f);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(NearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(&tracker_);
    tracker_.SetChanges(&changes_);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<LeanDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get());
    dynamics_->setIntegrationListener(this);
    dynamics_->setGravity(ToBt(gravity_));
    // Sleeping bodies keep their boxes: the broadphase need not hear about them every step.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    dynamics_->getSolverInfo().m_erp = 0.8f;
    gCompoundChildShapePairCallback = CompoundChildFilter;
}

Simulation::~Simulation() {
    // Constraints refer to bodies, so they leave the Bullet world before any body does.
    for (auto& j : joints_)
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    for (auto& c : colliders_) {
        if (!c->dead && c->collider) {
            // The component may outlive the simulation, so it must not keep a pointer to a state
            // that is about to be freed.
            c->collider->state_ = nullptr;
            c->transform->Unwatch();
        }
        RemoveObject(c->own);
    }
    for (auto& b : bodies_) {
        if (!b->dead && b->rb) {
            b->rb->state_ = nullptr;
            b->transform->Unwatch();
        }
        RemoveObject(b->sim);
    }
    for (auto& j : joints_)
        if (!j->dead && j->joint) j->joint->state_ = nullptr;
    joints_.clear();
    tracker_.SetChanges(nullptr);
    // Shapes outlive the objects that use them.
    bodies_.clear();
    colliders_.clear();
}

void Simulation::SetGravity(Vec3 g) {
    // Kept beside Bullet's own copy because ApplyBodyProperties and AddObject set gravity body by
    // body from this value.
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
}

// --- what the components tell ------------------------------------------------------------------------

// The transform lists its writes in the world (CollectWritten) while it carries a live body or collider.
void Simulation::Watch(Transform& t, BodyState* b, ColliderState* c) {
    t.Watch();
    Watchers& w = watchers_[&t];
    if (b) {
        w.bodies.push_back(b);
        b->watchers = &w; // a map's entries stay where they are
    }
    if (c) {
        w.colliders.push_back(c);
        c->watchers = &w;
        w.watchedColliders += c->watched;
    }
}

void Simulation::Unwatch(Transform& t, BodyState* b, ColliderState* c) {
    t.Unwatch();
    auto it = watchers_.find(&t);
    if (it == watchers_.end()) return;
    if (c) it->second.watchedColliders -= c->watched;
    std::erase(it->second.bodies, b);
    std::erase(it->second.colliders, c);
    if (it->second.bodies.empty() && it->second.colliders.empty()) watchers_.erase(it);
}

// The serial is given on first need and stays on the collider itself, so ignores survive switching
// the collider off and on. Zero means that none has been given yet.
uint32_t Simulation::SerialOf(Collider& c) {
    if (c.serial_ == 0) c.serial_ = nextSerial_++;
    return c.serial_;
}

void Simulation::ColliderOn(Collider& c) {
    if (c.state_) return;
    auto s = std::make_unique<ColliderState>();
    s->collider = &c;
    s->serial = SerialOf(c);
    s->transform = &c.transform();
    s->own.sim = this;
    s->hasIgnores = ignoreCounts_.count(s->serial) > 0;
    s->order = nextOrder_++;
    Watch(*s->transform, nullptr, s.get());
    c.state_ = s.get();
    colliders_.push_back(std::move(s));
    structureDirty_ = collidersDirty_ = true;
}

void Simulation::ColliderOff(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    c.state_ = nullptr;
    s->dead = true;
    s->collider = nullptr;
    Unwatch(*s->transform, nullptr, s);
    deadContacts_ = true;
    structureDirty_ = collidersGone_ = true;
}

// A collider that goes leaves without an exit: its contacts go from every place that holds them, so
// that nothing is reported for it and no later change counts them again. One pass for all that went
// since the last, before anything reads the contacts again (an unload takes hundreds of colliders off).
void Simulation::ForgetDeadContacts() {
    if (!deadContacts_) return;
    deadContacts_ = false;
    const auto dead = [](const Contact& k) { return k.a->dead || k.b->dead; };
    std::erase_if(touching_, [&](const Touch& t) {
        if (!dead(t.contact)) return false;
        // Every frozen contact is also touching: only the parked bodies of dead ones need a look.
        for (BodyState* owner : {t.contact.a->body, t.contact.b->body})
            if (owner && owner->parked) std::erase_if(owner->frozen, dead);
        return true;
    });
    std::erase_if(changes_, [&](const ContactChange& c) { return dead(c.contact); });
    for (Candidate& cand : tracker_.candidates())
        if (!cand.cached.empty()) std::erase_if(cand.cached, dead);
}

void Simulation::ColliderChanged(Collider& c) {
    if (!c.state_) return;
    c.state_->shapeDirty = c.state_->ownerDirty = true;
    structureDirty_ = collidersDirty_ = true;
}

void Simulation::ColliderGone(Collider& c) {
    // Unlike a plain ColliderOff this is the end of the collider, so its ignored pairs go too. The
    // counts are rebuilt from what remains: if 5 goes from the pairs (3, 5), (5, 9) and (3, 9),
    // only (3, 9) is left and 3 and 9 count one each.
    ColliderOff(c);
    if (c.serial_ == 0) return;
    auto it = ignoreCounts_.find(c.serial_);
    if (it == ignoreCounts_.end()) return;
    std::erase_if(ignored_, [serial = uint64_t(c.serial_)](uint64_t k) {
        return (k >> 32) == serial || (k & 0xffffffffu) == serial;
    });
    ignoreCounts_.clear();
    for (uint64_t k : ignored_) {
        ++ignoreCounts_[static_cast<uint32_t>(k >> 32)];
        ++ignoreCounts_[static_cast<uint32_t>(k & 0xffffffffu)];
    }
}

void Simulation::BodyOn(Rigidbody& rb) {
    if (rb.state_) return;
    auto b = std::make_unique<BodyState>();
    b->rb = &rb;
    b->transform = &rb.transform();
    b->placeholder = placeholder_.get();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass(), 1e-4f), nullptr, b->placeholder,
                                                  btVector3(1, 1, 1));
    info.m_startWorldTransform = ToBt(b->transform->position(), b->transform->rotation());
    b->body = bodyPool_.Make(info);
    b->sim.role = SimObject::Role::Body;
    b->sim.sim = this;
    b->sim.body = b.get();
    b->sim.object = b->body.get();
    b->body->setUserPointer(&b->sim);
    if (!allowSleeping_) b->body->forceActivationState(DISABLE_DEACTIVATION);
    rb.state_ = b.get();
    b->order = nextOrder_++;
    Watch(*b->transform, b.get(), nullptr);
    ApplyBodyProperties(*b);
    MarkOwnersBelow(*b->transform);
    bodies_.push_back(std::move(b));
    structureDirty_ = writeOrderDirty_ = bodiesDirty_ = true;
}

// A new body can become the owner only of colliders on its own object or below it; the colliders of
// a body that goes are looked up again when it is removed (RemoveDeadBodies).
void Simulation::MarkOwnersBelow(const Transform& t) {
    // The live colliders of an object are those watching its transform.
    if (const auto it = watchers_.find(&t); it != watchers_.end())
        for (ColliderState* c : it->second.colliders)
            c->ownerDirty = collidersDirty_ = true;
    for (const Transform* child : t.children())
        MarkOwnersBelow(*child);
}

void Simulation::BodyOff(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    rb.state_ = nullptr;
    b->dead = true;
    b->rb = nullptr;
    Unwatch(*b->transform, b, nullptr);
    structureDirty_ = writeOrderDirty_ = bodiesGone_ = true;
}

void Simulation::BodyChanged(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    const bool kinematicSwitch = b->kinematic != rb.isKinematic();
    ApplyBodyProperties(*b); // wakes it
    Visit(*b);
    if (kinematicSwitch) {
        b->propsDirty = true; // the broadphase group changes: re-added in the next step
        structureDirty_ = writeOrderDirty_ = bodiesDirty_ = true;
    }
}

void Simulation::JointOn(Joint& j) {
    if (j.state_) return;
    auto s = std::make_unique<JointState>();
    s->joint = &j;
    j.state_ = s.get();
    joints_.push_back(std::move(s));
    // Nothing is done in Bullet yet: UpdateJoints runs at the end of ApplyChanges, when both ends
    // have been rebuilt.
    structureDirty_ = true;
}

void Simulation::JointOff(Joint& j) {
    if (!j.state_) return;
    j.state_->dead = true;
    j.state_->joint = nullptr;
    j.state_ = nullptr;
    structureDirty_ = true;
}

void Simulation::Ignore(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    const uint32_t sa = SerialOf(a), sb = SerialOf(b);
    const uint64_t key = PairKey(sa, sb);
    const bool had = ignored_.count(key) > 0;
    // A repeated call must stop here, or the counts would rise twice for one pair and not come
    // back to zero when the pair is released.
    if (had == ignore) return;
    if (ignore) {
        ignored_.insert(key);
        ++ignoreCounts_[sa];
        ++ignoreCounts_[sb];
    } else {
        ignored_.erase(key);
        for (uint32_t s : {sa, sb})
            if (--ignoreCounts_[s] == 0) ignoreCounts_.erase(s);
    }
    for (Collider* c : {&a, &b})
        if (ColliderState* s = c->state_) {
            // The flag on an existing Bullet object is refreshed at once. A collider without one
            // gets it when PlaceOwnObject or RebuildBody runs.
            s->hasIgnores = ignoreCounts_.count(c->serial_) > 0;
            if (s->carrier()->object) MarkIgnores(*s->carrier());
        }
    // Held back because the colliders may not be attached to their final objects yet;
    // ApplyPendingCleans finds the pair after the rebuild.
    pendingCleans_.emplace_back(Ref<Collider>(a), Ref<Collider>(b));
    structureDirty_ = true;
}

bool Simulation::IsIgnored(uint32_t a, uint32_t b) const {
    return ignored_.count(PairKey(a, b)) > 0;
}

// --- applying queued changes -------------------------------------------------------------------------

void Simulation::ApplyBodyProperties(BodyState& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic();
    // Bullet multiplies velocity by (1 - damping) to the power of the time step, so this damping
    // leaves exp(-drag * dt) after a step whatever the step length. Drag 0 gives 0 and drag 1
    // gives about 0.632.
    body.setDamping(std::clamp(1 - std::exp(-rb.drag()), 0.0f, 1.0f),
                    std::clamp(1 - std::exp(-rb.angularDrag()), 0.0f, 1.0f));
    int flags = body.getFlags();
    if (rb.useGravity())
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        flags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(flags);
    // Bullet keeps this as an acceleration, and setMassProps below works out the force for the new
    // mass from it.
    body.setGravity(rb.useGravity() && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    int cflags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) cflags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(cflags);
    btCollisionShape* shape = body.getCollisionShape();
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Speed left over from a time as a dynamic body would otherwise still count in contacts
        // with other bodies.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        const float m = std::max(rb.mass(), 1e-4f);
        btVector3 inertia(0, 0, 0);
        // A mass of 2 gives 0.4 * 2 * 0.25 = 0.2 about each axis. The placeholder's own radius of
        // 0.05 would give a hundredth of that.
        if (shape == b.placeholder)
            inertia = btVector3(1, 1, 1) * (0.4f * m * 0.25f); // a 0.5-radius ball
        else
            shape->calculateLocalInertia(m, inertia);
        body.setMassProps(m, inertia);
    }
    body.updateInertiaTensor();
    body.activate(true);
}

void Simulation::AddObject(SimObject& o, int group) {
    if (o.inWorld) return;
    if (o.role == SimObject::Role::Body) {
        auto* rb = static_cast<btRigidBody*>(o.object);
        // A body without solid colliders (its placeholder shape) touches nothing. The mask goes in with
        // the body: the broadphase pairs a new proxy with what it overlaps at once, so a mask cleared
        // afterwards would leave the placeholder resting on the ground it was added on.
        const int mask = o.body->solids.empty() ? 0 : MaskOf(group);
        dynamics_->addRigidBody(rb, group, mask);
        // addRigidBody hands out the world's gravity; the body's own setting wins.
        const BodyState& b = *o.body;
        rb->setGravity(b.rb->useGravity() && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    } else {
        dynamics_->addCollisionObject(o.object, group, MaskOf(group));
    }
    o.inWorld = true;
    PoseChanged(o);
    NoteMoved(o);
}

void Simulation::RemoveObject(SimObject& o) {
    o.quietAt = ~uint64_t(0);
    o.shapeReach = -1;
    if (!o.inWorld) return;
    if (o.role == SimObject::Role::Body)
        dynamics_->removeRigidBody(static_cast<btRigidBody*>(o.object));
    else
        dynamics_->removeCollisionObject(o.object);
    o.inWorld = false;
}

BodyState* Simulation::NearestBody(const Transform& t) const {
    for (const Transform* p = &t; p; p = p->parent()) {
        const auto it = watchers_.find(p);
        if (it == watchers_.end() || it->second.bodies.empty()) continue; // most objects have none
        // The object's enabled bodies are those watching its transform: one is the one found below.
        if (it->second.bodies.size() == 1) return it->second.bodies.front();
        for (auto& c : p->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_ && !rb->state_->dead)
                return rb->state_;
    }
    return nullptr;
}

void Simulation::MarkIgnores(SimObject& o) {
    // A compound body has no `single` and gets 0: its pairs are decided child by child in
    // CompoundChildFilter.
    o.object->setUserIndex2(o.single && o.single->hasIgnores ? kMayIgnore : 0);
}

void Simulation::Detach(ColliderState& s) {
    attachmentsChanged_ = true;
    if (s.body && s.body->parked) ForgetParked(*s.body); // rebuilt in this step, back in the world
    RemoveObject(s.own);
    if (s.body) {
        auto& list = s.isTrigger ? s.body->triggers : s.body->solids;
        std::erase(list, &s);
        s.body->shapeDirty = bodiesDirty_ = true;
    }
    s.body = nullptr;
}

void Simulation::Attach(ColliderState& s, BodyState* body) {
    attachmentsChanged_ = true;
    s.body = body;
    s.isTrigger = s.collider->isTrigger();
    const bool wasWatched = s.watched;
    s.watched = !body || body->transform != s.transform;
    s.watchers->watchedColliders += int(s.watched) - int(wasWatched);
    if (body) {
        auto& list = s.isTrigger ? body->triggers : body->solids;
        list.insert(std::upper_bound(
                        list.begin(), list.end(), &s,
                        [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; }),
                    &s);
        body->shapeDirty = bodiesDirty_ = true;
    }
    s.shapeDirty = true;
}

void Simulation::ResolveOwner(ColliderState& s) {
    s.ownerDirty = false;
    BodyState* body = NearestBody(*s.transform);
    // A solid on a body has no object of its own, so belonging to the body counts as placed. A new
    // static collider has no body before or after; without this check it would return below and
    // never reach Attach.
    const bool placed = s.own.inWorld || s.own.parked || (body && !s.isTrigger);
    if (body == s.body && s.isTrigger == s.collider->isTrigger() && placed) return;
    Detach(s);
    Attach(s, body);
}

// The Bullet shape in world units: the object's world scale applies to the collider's sizes.
void Simulation::RebuildColliderShape(ColliderState& s) {
    s.shapeDirty = false;
    Collider& c = *s.collider;
    const Vec3 scale = glm::abs(s.transform->lossyScale());
    s.seenScale = scale;
    WorldShape& e = s.exact;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        const Vec3 half = glm::max(box->size() * scale * 0.5f, Vec3(1e-4f));
        e.kind = ShapeKind::Box;
        e.halfExtents = ToBt(half);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        e.kind = ShapeKind::Sphere;
        e.radius = std::max(sphere->radius() * std::max({scale.x, scale.y, scale.z}), 1e-4f);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = std::clamp(cap->direction(), 0, 2);
        const float cross = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        e.kind = ShapeKind::Capsule;
        e.axis = axis;
        e.radius = std::max(cap->radius() * cross, 1e-4f);
        e.halfHeight = std::max(cap->height() * scale[axis] * 0.5f - e.radius, 0.0f);
    } else {
        e.kind = ShapeKind::Sphere;
        e.radius = 1e-4f;
    }
    s.shape = shapes_.Use(e);
    s.childShape.reset();
    if (s.body) s.body->shapeDirty = bodiesDirty_ = true;
}

// Static colliders and triggers have an object of their own, placed at the collider's pose.
void Simulation::PlaceOwnObject(ColliderState& s) {
    if (!s.ownObject) {
        s.ownObject = std::make_unique<btCollisionObject>();
        s.own.object = s.ownObject.get();
        s.ownObject->setUserPointer(&s.own);
    }
    btCollisionObject& o = *s.ownObject;
    const bool trigger = s.isTrigger;
    int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    o.setCollisionShape(s.shape.get());
    s.own.single = &s;
    MarkIgnores(s.own);
    s.own.body = s.body;
    s.own.role = !s.body ? (trigger ? SimObject::Role::StaticTrigger : SimObject::Role::StaticSolid)
                         : SimObject::Role::BodyTrigger;
    if (s.body) {
        const btTransform bodyPose = ToBt(s.body->transform->position(), s.body->transform->rotation());
        // The offset is taken between the two transforms and then applied to the pose Bullet has
        // for the body, so the trigger sits where the simulated body is. It reads seenScale, which
        // RebuildColliderShape must have set before.
        s.local = bodyPose.inverse() * ColliderWorldPose(*s.collider, s.seenScale);
        o.setWorldTransform(s.body->body->getWorldTransform() * s.local);
    } else {
        s.local.setIdentity();
        o.setWorldTransform(ColliderWorldPose(*s.collider, s.seenScale));
    }
    // Bullet refreshes the boxes of active objects only; we refresh these ourselves when they move.
    o.forceActivationState(ISLAND_SLEEPING);
    const int group = !s.body ? (trigger ? kStaticTrigger : kStaticSolid) : kBodyTrigger;
    AddObject(s.own, group);
}

void Simulation::RebuildBody(BodyState& b) {
    b.shapeDirty = false;
    b.propsDirty = false;
    if (b.parked) ForgetParked(b);
    RemoveObject(b.sim);
    btRigidBody& body = *b.body;
    const btTransform bodyPose = ToBt(b.transform->position(), b.transform->rotation());
    body.setWorldTransform(bodyPose);
    body.setInterpolationWorldTransform(bodyPose);
    for (ColliderState* s : b.solids)
        s->local = bodyPose.inverse() * ColliderWorldPose(*s->collider, s->seenScale);
    b.compound.reset();
    b.sim.single = nullptr;
    btCollisionShape* shape = b.placeholder;
    if (b.solids.size() == 1 && b.solids[0]->local.getOrigin().length2() < 1e-12f &&
        std::fabs(b.solids[0]->local.getRotation().w()) > 1 - 1e-7f) {
        shape = b.solids[0]->shape.get();
        b.sim.single = b.solids[0];
        b.solids[0]->local.setIdentity(); // what Bullet uses for the body's only shape
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
        for (ColliderState* s : b.solids) {
            if (!s->childShape) {
                s->childShape = MakeBulletShape(s->exact);
                s->childShape->setUserPointer(s);
            }
            b.compound->addChildShape(s->local, s->childShape.get());
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);
    MarkIgnores(b.sim);
    ApplyBodyProperties(b);
    AddObject(b.sim, b.kinematic ? kKinematicSolid : kDynamicSolid);
    if (b.fresh && b.rb->startAsleep_ && allowSleeping_ && !b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(ISLAND_SLEEPING);
    } else if (b.fresh) {
        b.settling = sleepAtRestFromStart_ && allowSleeping_ && !b.kinematic;
    }
    b.fresh = false;
    for (ColliderState* t : b.triggers) {
        RemoveObject(t->own);
        PlaceOwnObject(*t);
    }
}

void Simulation::RemoveDeadColliders() {
    for (auto& c : colliders_)
        if (c->dead) {
            // Also marks the body's shape dirty, so that RebuildBody drops the freed child shape
            // later in the same ApplyChanges.
            Detach(*c);
            std::erase(moved_, &c->own); // the parking look-out must not read the freed state
            if (c->own.poseQueued) std::erase(poseChanged_, &c->own);
        }
    std::erase_if(colliders_, [](const std::unique_ptr<ColliderState>& c) { return c->dead; });
}

void Simulation::RemoveDeadBodies() {
    bool any = false;
    for (auto& b : bodies_) {
        if (!b->dead) continue;
        any = true;
        if (b->parked) ForgetParked(*b);
        std::erase(moved_, &b->sim);
        if (b->sim.poseQueued) std::erase(poseChanged_, &b->sim);
        for (auto& j : joints_)
            if ((j->a == b.get() || j->b == b.get()) && j->constraint) {
                dynamics_->removeConstraint(j->constraint.get());
                j->constraint.reset();
                j->a = j->b = nullptr;
            }
        RemoveObject(b->sim);
        for (ColliderState* s : b->solids)
            s->body = nullptr, s->ownerDirty = collidersDirty_ = true;
        for (ColliderState* s : b->triggers) {
            RemoveObject(s->own);
            s->body = nullptr, s->ownerDirty = collidersDirty_ = true;
        }
    }
    if (!any) return;
    visitSortKept_ = false; // their states are freed now
    std::erase_if(bodies_, [](const std::unique_ptr<BodyState>& b) { return b->dead; });
    attachmentsChanged_ = true;
}

void Simulation::ApplyChanges() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    ForgetDeadContacts(); // before the dead states are freed
    // Each walk below finds nothing to do unless its flag is up (mostly only some went).
    if (std::exchange(collidersGone_, false)) RemoveDeadColliders();
    if (std::exchange(bodiesGone_, false)) RemoveDeadBodies();
    const bool collidersWalk = std::exchange(collidersDirty_, false);
    if (collidersWalk)
        for (auto& c : colliders_) {
            if (c->ownerDirty) ResolveOwner(*c);
            if (c->shapeDirty) {
                RebuildColliderShape(*c);
                if (!c->body || c->isTrigger) {
                    RemoveObject(c->own);
                    if (!c->body) PlaceOwnObject(*c);
                }
            }
        }
    const bool bodiesWalk = std::exchange(bodiesDirty_, false); // also set by the walk above
    if (bodiesWalk)
        for (auto& b : bodies_)
            if (b->shapeDirty || b->propsDirty) RebuildBody(*b);
    // A body's trigger is out of the world between the walks only where they took it out.
    if (collidersWalk || bodiesWalk)
        for (auto& c : colliders_)
            if (c->isTrigger && c->body && !c->own.inWorld && !c->body->parked) PlaceOwnObject(*c);
    if (writeOrderDirty_) {
        writeOrderDirty_ = false;
        kinematic_.clear();
        // By depth, and in creation order within a depth: one count of each depth places every body.
        depthStarts_.clear();
        for (auto& b : bodies_) {
            if (b->kinematic) kinematic_.push_back(b.get());
            b->alone = b->watchers->bodies.size() == 1;
            b->depth = 0;
            for (const Transform* p = b->transform->parent(); p; p = p->parent())
                ++b->depth;
            if (static_cast<size_t>(b->depth) >= depthStarts_.size()) depthStarts_.resize(b->depth + 1, 0);
            ++depthStarts_[b->depth];
        }
        size_t start = 0;
        for (size_t& at : depthStarts_)
            start += std::exchange(at, start);
        writeOrder_.resize(bodies_.size());
        for (auto& b : bodies_)
            writeOrder_[depthStarts_[b->depth]++] = b.get();
        writeSlots_.clear();
        for (BodyState* b : writeOrder_) {
            b->body->setUserIndex(static_cast<int>(writeSlots_.size()));
            writeSlots_.push_back({b, b->body.get(), b->transform, b->depth > 0});
        }
    }
    if (attachmentsChanged_) {
        attachmentsChanged_ = false;
        watched_.clear();
        for (auto& c : colliders_)
            if (c->watched) watched_.push_back(c.get());
    }
    UpdateJoints();
    ApplyPendingCleans();
#ifndef NDEBUG
    for (const auto& c : colliders_)
        assert(!c->dead && !c->ownerDirty && !c->shapeDirty &&
               !(c->isTrigger && c->body && !c->own.inWorld && !c->body->parked) &&
               "a collider was left out");
    for (const auto& b : bodies_)
        assert(!b->dead && !b->shapeDirty && !b->propsDirty && "a body was left out");
    for (const auto& [t, w] : watchers_)
        assert(w.watchedColliders == std::count_if(w.colliders.begin(), w.colliders.end(),
                                                   [](const ColliderState* c) { return c->watched; }));
#endif
}

// The pair keeps its contact points after an ignore is set: clean it so the next step starts afresh.
void Simulation::ApplyPendingCleans() {
    btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
    for (auto& [ra, rb] : pendingCleans_) {
        Collider* a = ra.get();
        Collider* b = rb.get();
        // Either collider may have been destroyed or switched off since Ignore queued the pair.
        if (!a || !b || !a->state_ || !b->state_) continue;
        // A parked body must be back in the world first, or the inWorld check below would skip the
        // pair.
        for (ColliderState* s : {a->state_, b->state_})
            if (s->body && s->body->parked) Unpark(*s->body);
        SimObject* oa = a->state_->carrier();
        SimObject* ob = b->state_->carrier();
        // Two solids of one body share a carrier and have no pair between them.
        if (!oa->inWorld || !ob->inWorld || oa == ob) continue;
        if (btBroadphasePair* pair =
                cache->findPair(oa->object->getBroadphaseHandle(), ob->object->getBroadphaseHandle()))
            cache->cleanOverlappingPair(*pair, dispatcher_.get());
        // Bullet does not move sleeping bodies, so one asleep on ground that it now ignores would
        // hang in place unless woken.
        for (SimObject* o : {oa, ob})
            if (o->role == SimObject::Role::Body) o->object->activate(true);
    }
    pendingCleans_.clear();
}

} // namespace sinkhole::physics
