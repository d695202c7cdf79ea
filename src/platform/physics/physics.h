#pragma once
/// Physics on Bullet: rigid bodies, box, sphere and capsule colliders, trigger volumes, ignored contacts
/// and ragdoll joints.
///
/// Ownership: a collider belongs to the nearest enabled `Rigidbody` on its object or an ancestor; without
/// one it is static. Bodies are kinematic (they follow their transform, also when a parent, a tween or a
/// track follower moves it) or dynamic (simulated; their pose is written to their transform after every
/// step, and a transform write teleports them keeping their velocities).
///
/// Step (the world's Stage::Physics hook, once per fixed step of `Time::fixedDeltaTime`):
///   1. queued changes take effect (colliders and bodies enabled, disabled, destroyed, re-shaped;
///      ignores set or restored; joints made)
///   2. kinematic and static objects follow their transforms, moved dynamic bodies are teleported
///   3. Bullet simulates one step
///   4. awake dynamic bodies write their pose back to their transforms (parents before children)
///   5. trigger contacts are decided from the broadphase overlap and an exact test of the two shapes,
///      then `OnTriggerEnter` / `OnTriggerExit` go to every component of the objects concerned
/// Nothing touches Bullet's structures while they are walked: components may enable, disable, destroy
/// and re-parent colliders and bodies at any time, also inside a trigger callback.
///
/// Trigger reports: for a touching pair of colliders of which at least one is a trigger and at least
/// one has a rigid body, each side's object (and its rigid body's object where that differs) hears
/// about the other collider, once per contact, in increasing order of the colliders' creation. A
/// collider that is disabled, deactivated or destroyed leaves without an exit, and reports queued for it
/// in that step are dropped; one enabled inside a volume reports enter on the next step.
#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class World;
class Rigidbody;

namespace physics {
class Simulation;
struct ColliderState;
struct BodyState;
struct JointState;
} // namespace physics

/// Gravity and solver settings of a world's physics; the defaults are the engine's.
struct PhysicsSettings {
    /// World units per second squared.
    Vec3 gravity{0, -9.81f, 0};
    /// Constraint solver iterations per step (Bullet's default is 10).
    int solverIterations = 10;
    /// Bodies at rest fall asleep (and cost next to nothing) until something wakes them.
    bool allowSleeping = true;
    /// A body asleep for a while and farther than 2 × `parkMargin` from anything that moves (an
    /// awake body, a moving kinematic body, a moved or new collider) leaves Bullet's world, so that it
    /// costs nothing per step; it comes back, still asleep, before anything comes within
    /// `parkMargin` of it, and at once when game code touches it (a transform write, a force, a
    /// property, an ignore, a joint). Its trigger contacts are kept meanwhile. The game sees no
    /// difference: the same reports in the same order and the same poses.
    bool parkDistantSleepers = true;
    /// World units, above 0.
    float parkMargin = 1;
    /// A dynamic body new to the simulation (placed in a scene, spawned) falls asleep once it has
    /// come to rest (5 steps below 5 mm/s) instead of after Bullet's sleep delay of 2 s: items placed
    /// at rest then cost nothing from the start. Off, every body waits out the delay. The game turns
    /// it on (its levels start with their items settled: docs/performance.md); off here, so that the
    /// engine's own tests keep Bullet's plain behaviour.
    bool sleepAtRestFromStart = false;
};

/// What the last step did, for `sinkhole bench` and the debug overlay.
struct PhysicsStats {
    int64_t steps = 0;
    int bodies = 0;          ///< rigid bodies in the simulation
    int activeBodies = 0;    ///< of those, awake (not sleeping)
    int staticColliders = 0; ///< colliders without a rigid body
    int pairs = 0;           ///< broadphase pairs
    int triggerPairs = 0;    ///< broadphase pairs with a trigger on one side
    int triggerContacts = 0; ///< collider pairs touching a trigger after the step
    int triggerReports = 0;  ///< enter and exit reports delivered in the step
    int parkedBodies = 0;    ///< resting bodies out of Bullet's world (`parkDistantSleepers`)
    double stepMicros = 0;   ///< wall time of the whole step, callbacks included
};

/// The physics of one world (`InstallPhysics`).
class Physics {
public:
    explicit Physics(World& world, PhysicsSettings settings = {});
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    /// Gravity for every rigid body of the world that uses gravity, in units per second squared.
    void SetGravity(Vec3 gravity);
    Vec3 gravity() const;

    /// Ignores (or, with `ignore` false, restores) contacts between two colliders, also colliders of a
    /// compound body. Kept while both colliders exist, across disabling; takes effect on the next step,
    /// also for a pair already touching, and wakes the bodies of both.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnoringCollision(const Collider& a, const Collider& b) const;

    /// Runs one step of `seconds` (the Stage::Physics hook passes the fixed step).
    void Step(float seconds);

    const PhysicsStats& stats() const;
    /// `PhysicsSettings::sleepAtRestFromStart`, for bodies added from now on (comparisons in tests).
    void SetSleepAtRestFromStart(bool on);
    World& world() const { return world_; }
    physics::Simulation& simulation() { return *sim_; }

private:
    World& world_;
    std::unique_ptr<physics::Simulation> sim_;
};

/// Emplaces the world's `Physics` and hooks its step into Stage::Physics.
Physics& InstallPhysics(World& world, PhysicsSettings settings = {});
/// Makes Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and the joints known to scene files.
void RegisterPhysicsTypes(TypeRegistry& registry);

// --- colliders ---------------------------------------------------------------------------------------

/// The base of the box, sphere and capsule colliders. Sizes are in the object's local units: the
/// object's world scale applies (a box scales per axis, a sphere by its largest axis, a capsule's
/// radius by the larger of its two cross axes and its height by its own axis).
class Collider : public Component {
public:
    ~Collider() override;
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    /// Offset of the shape from the object's origin, in local units.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 center);
    /// The rigid body this collider belongs to while it is in the simulation, else null.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    Collider() = default;
    /// Tells the simulation that the shape's parameters changed.
    void ShapeChanged();
    template <class T> static void ReflectBase(TypeBuilder<T>& t) {
        t.template Field<bool>("isTrigger", &T::isTrigger_).template Field<Vec3>("center", &T::center_);
    }

private:
    friend class physics::Simulation;
    bool isTrigger_ = false;
    Vec3 center_{0};
    uint32_t serial_ = 0; ///< 0 until the simulation first sees it
    physics::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
public:
    /// Edge lengths in local units (each at least 0).
    Vec3 size() const { return size_; }
    void SetSize(Vec3 size);
    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    static void Reflect(TypeBuilder<SphereCollider>& t);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// Total height, end cap to end cap; below 2 × radius the capsule is a sphere.
    float height() const { return height_; }
    void SetHeight(float height);
    /// Axis of the capsule: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void SetDirection(int axis);
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// --- rigid bodies ------------------------------------------------------------------------------------

/// How `AddForce` and `AddTorque` act. Impulse and VelocityChange act at once (the velocity reads the
/// change right after the call); Force and Acceleration act over the next step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// A rigid body on its object; colliders on the object and its descendants (down to the next body) make
/// its shape. Its centre of mass is the object's origin. A disabled or inactive body leaves the
/// simulation, and its colliders fall to the next body above or become static.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    /// Mass in mass units, above 0 (values at or below 0 are taken as 1e-4).
    float mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear drag per second (0 none); the velocity loses about `drag` × v per second.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    /// Kinematic bodies follow their transform and ignore forces; switching wakes the body.
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);

    /// Units per second, world space.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    /// World-space force (mass × units / s²) or impulse (mass × units / s); kinematic bodies ignore it.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// World-space torque, or torque impulse with ForceMode::Impulse; kinematic bodies ignore it.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void Sleep();
    /// The body was placed where it lies at rest (a scene's settled pose): it enters the simulation
    /// asleep, as it would have fallen asleep there, until something wakes it.
    void SleepFromStart();
    void WakeUp();
    /// True while the body rests (or is outside the simulation).
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class physics::Simulation;
    void PropertiesChanged();
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool startAsleep_ = false;
    physics::BodyState* state_ = nullptr;
};

// --- joints ------------------------------------------------------------------------------------------

/// A joint between the rigid body on its own object and `connectedBody`, made when both are in the
/// simulation. `anchor` is in the own object's local space; the connected side is placed where the
/// anchor lies when the joint is made. Contacts between the two bodies are off.
class Joint : public Component {
public:
    ~Joint() override;
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0};
    /// Main axis in the own object's local space: the hinge axis, or the twist axis of a cone-twist.
    Vec3 axis{1, 0, 0};

    /// True while the joint exists in the simulation.
    bool connected() const;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;
    template <class T> static void ReflectBase(TypeBuilder<T>& t) {
        t.template Field<Ref<Rigidbody>>("connectedBody", &T::connectedBody)
            .template Field<Vec3>("anchor", &T::anchor)
            .template Field<Vec3>("axis", &T::axis);
    }

private:
    friend class physics::Simulation;
    physics::JointState* state_ = nullptr;
};

/// Keeps the anchor points together; rotation is free.
class PointJoint : public Joint {
public:
    static void Reflect(TypeBuilder<PointJoint>& t);
};

/// Rotation about `axis` only, between `lowerLimit` and `upperLimit` degrees (equal limits: free).
class HingeJoint : public Joint {
public:
    float lowerLimit = -45;
    float upperLimit = 45;
    static void Reflect(TypeBuilder<HingeJoint>& t);
};

/// Twist about `axis` within ±`twistLimit` degrees; the axis swings within `swingLimit1` degrees
/// toward the joint frame's second axis and `swingLimit2` degrees toward its third (the frame is
/// `axis` and two axes perpendicular to it).
class ConeTwistJoint : public Joint {
public:
    float swingLimit1 = 45;
    float swingLimit2 = 45;
    float twistLimit = 30;
    static void Reflect(TypeBuilder<ConeTwistJoint>& t);
};

} // namespace sinkhole
