#pragma once
// The Bullet world behind `Physics`, and what it keeps per collider, body and joint.
// Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/body_pool.h"
#include "platform/physics/lean_world.h"
#include "platform/physics/parked_index.h"
#include "platform/physics/physics.h"
#include "platform/physics/shape_library.h"
#include "platform/physics/shape_overlap.h"
#include "platform/physics/trigger_tracker.h"

namespace sinkhole::physics {

class Simulation;
struct TransformWatchers;

/// Broadphase groups: a pair is made only where contacts or trigger reports can come of it, so static
/// against static and kinematic against static solids never meet.
enum Group : int {
    kStaticSolid = 1,
    kStaticTrigger = 2,
    kKinematicSolid = 4,
    kBodyTrigger = 8,
    kDynamicSolid = 16,
};
int MaskOf(int group);

/// A Bullet object's second user index holds this when its only collider has ignored contacts, so
/// the near callback looks ignores up for those pairs alone.
constexpr int kMayIgnore = 1;

/// One object in Bullet's world: a static collider, a trigger, or a body's rigid body. What every step
/// touches of a moving object (its pose version, its candidates) comes first.
struct SimObject {
    enum class Role : uint8_t { StaticSolid, StaticTrigger, Body, BodyTrigger };
    uint32_t poseVersion = 1; ///< bumped whenever the object moves or changes shape (Moved)
    Role role = Role::StaticSolid;
    bool inWorld = false;
    bool poseQueued = false;     ///< in the simulation's list of objects whose pose changed
    bool parked = false;         ///< out of Bullet's world with its resting body (parking.cpp)
    std::vector<uint64_t> pairs; ///< keys of the trigger candidates it is part of (TriggerTracker)
    Simulation* sim = nullptr;
    btCollisionObject* object = nullptr; ///< owned by the collider or body state
    BodyState* body = nullptr;           ///< for Body and BodyTrigger
    ColliderState* single = nullptr;     ///< the collider whose shape is the whole object, else null
    /// Broadphase group and mask it had when parked.
    int parkedGroup = 0, parkedMask = 0;
    /// Where it was when no parked body lay near, and the parked index's insertions then
    /// (MovesWhereNothingIsParked); none while it is out of the world (its shape may change).
    btVector3 quietOrigin{0, 0, 0};
    uint64_t quietAt = ~uint64_t(0);
    /// How far its shape reaches from its origin in any rotation, once a look has taken it; -1 while
    /// unknown (again whenever it leaves the world: its shape changes only while it is out).
    float shapeReach = -1;
};

struct ColliderState {
    Collider* collider = nullptr; ///< valid while !dead
    uint32_t serial = 0;
    bool dead = false;
    bool hasIgnores = false;
    bool ownerDirty = true;
    bool shapeDirty = true;
    bool watched = false; ///< its own transform's writes are followed (not its body's own object)
    bool written = false; ///< its transform was written since the physics last followed it
    uint64_t order = 0;   ///< creation order: colliders are followed in it
    BodyState* body = nullptr;
    Transform* transform = nullptr;
    TransformWatchers* watchers = nullptr; ///< what the physics keeps for its transform
    Vec3 seenScale{1};
    SharedShape shape; ///< shared with every collider of its kind and size
    /// Its own copy of the shape while it is a child of a compound body, whose filter of ignored
    /// contacts finds the child's collider through the shape's user pointer.
    std::unique_ptr<btCollisionShape> childShape;
    WorldShape exact; ///< its size; the pose is taken from the simulation object (ExactPoseOf)
    btTransform local = btTransform::getIdentity(); ///< shape pose relative to its owner's pose
    std::unique_ptr<btCollisionObject> ownObject;   ///< static colliders and triggers of bodies
    SimObject own;
    bool isTrigger = false;
    /// The simulation object that carries this collider's shape.
    SimObject* carrier();
};

/// What the write-back reads of a body first, at its place in the write order: one array walked in
/// order. Each rigid body's user index is its place there.
struct WriteSlot {
    BodyState* state;
    btRigidBody* body;
    Transform* transform;
    /// It has an ancestor, whose write would move it: it is written after the step, after its
    /// ancestors. A root is written as soon as Bullet has integrated it.
    bool nested;
};

/// What the physics keeps per watched transform: the live bodies and colliders on it.
struct TransformWatchers {
    std::vector<BodyState*> bodies;
    std::vector<ColliderState*> colliders;
    int watchedColliders = 0; ///< those of `colliders` whose own transform's writes are followed
};

/// Aligned to a cache line, which holds all the write-back reads and writes of an awake body: its flags,
/// its triggers' bounds, and its simulation object's pose version and candidates.
struct alignas(64) BodyState {
    bool dead = false;
    bool kinematic = false;
    /// New and not yet asleep: it sleeps once its pose stands still (sleepAtRestFromStart, Settle).
    bool settling = false;
    bool alone = false;         ///< the only body on its transform (drawn up with the write order)
    uint64_t writtenBackIn = 0; ///< the write-back that last wrote its pose (Simulation::writeBacks_)
    std::vector<ColliderState*> triggers;
    SimObject sim;
    Transform* transform = nullptr;
    const TransformWatchers* watchers = nullptr; ///< what the physics keeps for its transform
    BodyPool::Ptr body;

    Rigidbody* rb = nullptr; ///< valid while !dead
    bool shapeDirty = true;
    bool propsDirty = true;
    bool fresh = true; ///< not yet in Bullet's world
    int stillSteps = 0;
    Vec3 settlePosition{0};
    Quat settleRotation{1, 0, 0, 0};
    int depth = 0;
    uint64_t order = 0;       ///< creation order: bodies are followed in it
    bool written = false;     ///< its transform was written since the physics last followed it
    bool visitQueued = false; ///< in the simulation's list of bodies to look at before the step
    std::unique_ptr<btCompoundShape> compound;
    btSphereShape* placeholder = nullptr; ///< the simulation's shape for a body without solids
    std::vector<ColliderState*> solids;
    // Parking (parking.cpp): a body asleep far from anything that moves leaves Bullet's world.
    bool parked = false;
    int restingSteps = 0;   ///< steps in a row it has been asleep in the world
    int64_t jointStep = -1; ///< the last step in which a joint held it
    ParkedIndex::Key parkedKey;
    /// Where the live box came from that last kept it from being parked (as Simulation::liveSources_
    /// names it; -1: none). ParkFar asks that one first.
    int parkWitness = -1;
    bool parkingNow = false; ///< chosen to be parked in this step
    /// Its trigger contacts while parked, kept as they were when it left Bullet's world.
    std::vector<Contact> frozen;
};

struct JointState {
    Joint* joint = nullptr;
    bool dead = false;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
};

inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}
inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

class Simulation : private IntegrationListener {
public:
    Simulation(World& world, PhysicsSettings settings);
    ~Simulation();

    void SetGravity(Vec3 g);
    Vec3 gravity() const { return gravity_; }
    void Step(float seconds);
    const PhysicsStats& stats() const { return stats_; }
    void SetSleepAtRestFromStart(bool on) { sleepAtRestFromStart_ = on; }
    /// Game code woke the body (a force, a velocity, a property): a parked one comes back at the
    /// start of the next step.
    void Woken(BodyState& b) { Visit(b); }

    // Called by the components; none touches Bullet's world, they only queue.
    void ColliderOn(Collider& c);
    void ColliderOff(Collider& c);
    void ColliderChanged(Collider& c);
    void ColliderGone(Collider& c);
    void BodyOn(Rigidbody& rb);
    void BodyOff(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    void JointOn(Joint& j);
    void JointOff(Joint& j);

    void Ignore(Collider& a, Collider& b, bool ignore);
    bool IsIgnored(uint32_t a, uint32_t b) const;
    bool IsIgnored(const Collider& a, const Collider& b) const { return IsIgnored(a.serial_, b.serial_); }

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    /// Bodies out of Bullet's world while they rest far from anything that moves.
    int parkedBodies() const { return static_cast<int>(parked_.size()); }
    /// Trigger candidates: kept by the pair cache's callbacks.
    TriggerTracker& triggers() { return tracker_; }

private:
    // structure (simulation.cpp)
    uint32_t SerialOf(Collider& c);
    void ApplyChanges();
    void RemoveDeadColliders();
    void RemoveDeadBodies();
    void ResolveOwner(ColliderState& s);
    void Detach(ColliderState& s);
    void Attach(ColliderState& s, BodyState* body);
    void RebuildColliderShape(ColliderState& s);
    void RebuildBody(BodyState& b);
    void ApplyBodyProperties(BodyState& b);
    void PlaceOwnObject(ColliderState& s);
    void AddObject(SimObject& o, int group);
    void MarkIgnores(SimObject& o);
    void RemoveObject(SimObject& o);
    void UpdateJoints();
    void CreateConstraint(JointState& j);
    void ApplyPendingCleans();
    BodyState* NearestBody(const Transform& t) const;
    void MarkOwnersBelow(const Transform& t);
    // the step (simulation_step.cpp)
    void SyncFromTransforms();
    void SyncBody(BodyState& b);
    void RestIfStill(BodyState& b);
    /// Follows the transforms the world lists as written: their bodies and watched colliders are
    /// marked `written` and queued for the next step. `skipOwnWrites` leaves out what the write-back
    /// itself moved (the bodies written back and their watched colliders).
    void CollectWritten(bool skipOwnWrites);
    void Visit(BodyState& b) {
        if (b.visitQueued) return;
        b.visitQueued = true;
        visit_.push_back(&b);
    }
    void Watch(Transform& t, BodyState* b, ColliderState* c);
    void Unwatch(Transform& t, BodyState* b, ColliderState* c);
    void SyncWatched(ColliderState& s);
    /// Writes the poses of the awake bodies that have an ancestor (after their ancestors) and finishes
    /// the bodies written during the step (`Integrated`): their triggers follow, new ones settle.
    void WriteBack();
    void Integrated(int index) override;
    void WriteBody(const WriteSlot& slot, bool stepOver);
    void Settle(BodyState& b);
    void MoveBodyTriggers(BodyState& b);
    void DecideTriggers();
    void Deliver();
    bool Reportable(const ColliderState& s) const;
    void Notify(GameObject& target, Collider& other, bool enter);
    static const btTransform& ExactPoseOf(const ColliderState& s, btTransform& scratch);
    // parking (parking.cpp)
    void UnparkNear();
    void ParkFar();
    template <class Emit> void LiveBoxesOf(const btRigidBody& rb, float margin, Emit emit) const;
    void GatherLiveBoxes(float margin, bool withMoved);
    /// Whether the object's box, grown by the margin, meets no parked body: mostly known from its last
    /// look (an animated limb moves a little every step, mostly where nothing is parked).
    bool MovesWhereNothingIsParked(SimObject& o) {
        const btVector3 off = (o.object->getWorldTransform().getOrigin() - o.quietOrigin).absolute();
        if (o.quietAt == parked_.insertions() && off.x() <= kQuietSlack && off.y() <= kQuietSlack &&
            off.z() <= kQuietSlack)
            return true;
        return LooksWhereNothingIsParked(o);
    }
    bool LooksWhereNothingIsParked(SimObject& o);
    /// The first of live_ that overlaps the box, or -1.
    int FirstNearLive(const Box& box) const;
    /// Whether a live box from `source` (as liveSources_ names them) overlaps the box.
    bool WitnessStillNear(int source, const Box& box, float margin) const;
    Box ParkedBoxOf(const BodyState& b) const;
    void Park(std::vector<BodyState*>& bodies);
    void Unpark(BodyState& b);
    void ForgetParked(BodyState& b);
    void NoteMoved(SimObject& o) {
        if (parkDistantSleepers_) moved_.push_back(&o);
    }
    /// Its pose or shape changed: its trigger candidates are decided again in this step.
    void PoseChanged(SimObject& o) {
        ++o.poseVersion;
        // Without candidates there is nothing to decide; candidates that come later are new ones.
        if (o.poseQueued || o.pairs.empty()) return;
        o.poseQueued = true;
        poseChanged_.push_back(&o);
    }
    void Decide(Candidate& cand);
    void FindContacts(SimObject& sa, SimObject& sb, std::vector<Contact>& out);

    World& world_;
    Vec3 gravity_;
    bool allowSleeping_ = true;
    bool parkDistantSleepers_ = true;
    bool sleepAtRestFromStart_ = false;
    float parkMargin_ = 1;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<LeanDynamicsWorld> dynamics_;
    TriggerTracker tracker_;

    /// The shape of every body without solid colliders: it touches nothing (mask 0), so one serves all.
    std::unique_ptr<btSphereShape> placeholder_;
    ShapeLibrary shapes_; ///< before colliders_: outlives every use
    std::vector<std::unique_ptr<ColliderState>> colliders_;
    BodyPool bodyPool_; ///< before bodies_: outlives every body it holds
    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::vector<std::unique_ptr<JointState>> joints_;
    std::vector<BodyState*> writeOrder_; ///< the bodies, parents before children
    std::vector<size_t> depthStarts_;    ///< scratch: where each depth begins in writeOrder_
    std::vector<WriteSlot> writeSlots_;  ///< one for each body of writeOrder_, at the same place
    /// Scratch: places in writeOrder_ of the awake bodies with an ancestor, written after the step.
    std::vector<int> nestedAwake_;
    std::vector<BodyState*> finishAfterStep_; ///< written in the step; their triggers or settling wait
    int awakeWritten_ = 0;                    ///< live dynamic bodies the write-back took
    std::vector<BodyState*> kinematic_;       ///< the kinematic bodies, drawn up with writeOrder_
    std::vector<ColliderState*> watched_;     ///< colliders on other objects than their body's, or static
    bool structureDirty_ = false;
    /// What ApplyChanges walks every collider or body for: some went, or were marked dirty.
    bool collidersGone_ = false, bodiesGone_ = false, collidersDirty_ = false, bodiesDirty_ = false;
    bool writeOrderDirty_ = false;
    bool attachmentsChanged_ = false; ///< watched_ is out of date
    uint32_t nextSerial_ = 1;

    using Watchers = TransformWatchers;
    std::unordered_map<const Transform*, Watchers> watchers_;
    std::vector<Transform*> written_; ///< scratch: the world's list of written transforms
    std::vector<BodyState*> visit_;   ///< bodies written or woken since the last step
    void SortVisits();
    /// The last list of visits sorted, as listed and as sorted; kept while no body has gone (a new
    /// body could have a freed one's address).
    std::vector<BodyState*> visitAsListed_, visitSorted_;
    bool visitSortKept_ = false;
    std::vector<ColliderState*> writtenColliders_; ///< watched colliders written since the last step
    /// Scratch: the transforms WriteBack wrote, in order; null for a body not alone on its transform.
    std::vector<const Transform*> writtenBack_;
    uint64_t writeBacks_ = 0; ///< write-backs so far
    uint64_t nextOrder_ = 1;

    std::unordered_set<uint64_t> ignored_;
    std::unordered_map<uint32_t, int> ignoreCounts_;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pendingCleans_;

    ParkedIndex parked_;
    std::vector<Box> live_; ///< what may move this step, grown by the margin
    /// For each of live_, where it came from: an awake body's place in Bullet's non-static bodies, or
    /// a place in moved_ (MovedSource).
    std::vector<int> liveSources_;
    static int MovedSource(size_t j) { return -2 - static_cast<int>(j); }
    /// How far a mover's origin may go from where one look for parked bodies around it answered for its
    /// next moves: about what an animated limb sweeps.
    static constexpr float kQuietSlack = 0.5f;
    std::vector<SimObject*> moved_;      ///< objects moved or added since the last look
    std::vector<BodyState*> parkBuffer_; ///< bodies to park or unpark, reused
    float stepSeconds_ = 0.02f;

    /// A touching contact and how many sources hold it: the candidate pair whose cached contacts
    /// have it, and a frozen copy for each parked body of it (so every frozen contact is here too).
    struct Touch {
        Contact contact;
        int sources = 0;
    };
    /// Sorted by key, kept up to date from `changes_`: only candidates whose poses moved, pairs
    /// that came or went and parking change it.
    std::vector<Touch> touching_;
    std::vector<Contact> decided_; ///< scratch for one candidate's contacts
    std::vector<ContactChange> changes_;
    std::vector<SimObject*> poseChanged_; ///< objects whose pose version moved since the last decision
    bool deadContacts_ = false;           ///< colliders went since the last ForgetDeadContacts
    void ForgetDeadContacts();
    std::vector<Report> reports_;
    PhysicsStats stats_;
};

} // namespace sinkhole::physics
