// The physics components: scene declarations, and what they tell the simulation.
#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/simulation.h"

namespace sinkhole {
namespace {

// Null means there is nobody to tell, because the component is unattached or its world has no
// Physics. Callers then skip the notification, and whatever a setter stored simply stays in the
// component.
physics::Simulation* SimOf(const Component& c) {
    if (!c.attached()) return nullptr; // a scratch copy made to check a scene value
    Physics* p = c.world().Find<Physics>();
    return p ? &p->simulation() : nullptr;
}

} // namespace

// --- colliders ---------------------------------------------------------------------------------------

Collider::~Collider() {
    // Destruction has its own call, apart from the ColliderOff of a disable. The derived part
    // (box, sphere, capsule) is already destroyed at this point, so ColliderGone must not rely on
    // its fields or overrides.
    if (auto* sim = SimOf(*this)) sim->ColliderGone(*this);
}

void Collider::OnEnable() {
    if (auto* sim = SimOf(*this)) sim->ColliderOn(*this);
}

void Collider::OnDisable() {
    if (auto* sim = SimOf(*this)) sim->ColliderOff(*this);
}

// The simulation is handed the collider but not what changed, so setters must store the new value
// before they call this.
void Collider::ShapeChanged() {
    if (auto* sim = SimOf(*this)) sim->ColliderChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again costs nothing; the setters for centre and sizes notify even
    // when the value is unchanged.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
    center_ = center;
    ShapeChanged();
}

// Null while the collider has no state, while its state has no body, or once that body is marked
// dead; only past all three checks is the Rigidbody pointer read.
Rigidbody* Collider::attachedRigidbody() const {
    return state_ && state_->body && !state_->body->dead ? state_->body->rb : nullptr;
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Name("Collider");
}

void BoxCollider::SetSize(Vec3 size) {
    // Clamped per axis: (-1, 2, 3) becomes (0, 2, 3).
    size_ = glm::max(size, Vec3(0));
    ShapeChanged();
}
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Name("BoxCollider");
    ReflectBase(t);
    t.Field("size", &BoxCollider::size_);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Name("SphereCollider");
    ReflectBase(t);
    t.Field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    height_ = std::max(height, 0.0f);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // The axis is an index from 0 to 2, and values outside go to the nearest end: 5 becomes 2, -1
    // becomes 0.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Name("CapsuleCollider");
    ReflectBase(t);
    t.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

// --- rigid bodies ------------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // A body that was disabled before it is destroyed reaches BodyOff a second time here, so that
    // call has to cope with a body that is already off.
    if (auto* sim = SimOf(*this)) sim->BodyOff(*this);
}

void Rigidbody::OnEnable() {
    if (auto* sim = SimOf(*this)) sim->BodyOn(*this);
}

void Rigidbody::OnDisable() {
    if (auto* sim = SimOf(*this)) sim->BodyOff(*this);
}

void Rigidbody::PropertiesChanged() {
    if (auto* sim = SimOf(*this)) sim->BodyChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    // Bullet takes a mass of zero to mean a static body, so the floor keeps this one movable: a
    // mass of 0 becomes 0.0001.
    mass_ = std::max(mass, 1e-4f);
    PropertiesChanged();
}
void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    PropertiesChanged();
}
void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    PropertiesChanged();
}
// LeanDynamicsWorld lists kinematic bodies as they are added and asserts that none switches while
// inside. A switch therefore has to take the body out and put it back, and PropertiesChanged is
// the signal for it.
void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    PropertiesChanged();
}
void Rigidbody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    PropertiesChanged();
}

Vec3 Rigidbody::velocity() const {
    return state_ ? physics::ToVec(state_->body->getLinearVelocity()) : Vec3(0);
}
// Without a state, or on a kinematic body, the call is dropped and nothing is kept for later.
void Rigidbody::SetVelocity(Vec3 v) {
    if (!state_ || isKinematic_) return;
    state_->body->setLinearVelocity(physics::ToBt(v));
    // Setting a velocity does not wake a Bullet body, and a sleeping one is not integrated. The
    // forced activation also restarts its sleep timer, and Woken then lets the simulation know.
    state_->body->activate(true);
    state_->sim.sim->Woken(*state_);
}
Vec3 Rigidbody::angularVelocity() const {
    return state_ ? physics::ToVec(state_->body->getAngularVelocity()) : Vec3(0);
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!state_ || isKinematic_) return;
    state_->body->setAngularVelocity(physics::ToBt(w));
    state_->body->activate(true);
    state_->sim.sim->Woken(*state_);
}

// Force and Acceleration add to the force Bullet gathers for the coming step, while Impulse and
// VelocityChange alter the velocity at once. Like SetVelocity, it ignores kinematic bodies and
// those without a state.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody& b = *state_->body;
    const btVector3 f = physics::ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        b.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Bullet divides by the mass again, so the mass cancels out: with mass 2, an acceleration
        // of 3 is applied as a force of 6 and speeds the body up by 3 per second.
        b.applyCentralForce(f * mass_);
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b.setLinearVelocity(b.getLinearVelocity() + f);
        break;
    }
    b.activate(true);
    state_->sim.sim->Woken(*state_);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody& b = *state_->body;
    const btVector3 t = physics::ToBt(torque);
    // Must come before the switch, because the Acceleration and Impulse cases use this tensor
    // immediately.
    b.updateInertiaTensor(); // the world inertia follows the current orientation
    switch (mode) {
    case ForceMode::Force:
        b.applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Inverting the inverse gives the world inertia itself, the rotational counterpart of
        // mass. With an inertia of 0.5 about an axis, an angular acceleration of 4 needs a torque
        // of 2.
        b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t);
        break;
    case ForceMode::Impulse:
        b.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        b.setAngularVelocity(b.getAngularVelocity() + t);
        break;
    }
    b.activate(true);
    state_->sim.sim->Woken(*state_);
}

void Rigidbody::Sleep() {
    if (!state_) return;
    btRigidBody& b = *state_->body;
    // LeanDynamicsWorld skips damping and prediction for sleeping bodies on the understanding that
    // their velocities are zero, so both are cleared before the state changes.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant is needed because plain setActivationState leaves a body alone whose
    // deactivation is disabled.
    b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::SleepFromStart() {
    startAsleep_ = true;
    // A body with no state yet, or with a fresh one, only gets the flag; one already past that
    // stage is put to sleep at once.
    if (state_ && !state_->fresh) Sleep();
}

void Rigidbody::WakeUp() {
    if (!state_) return;
    state_->body->activate(true);
    state_->sim.sim->Woken(*state_);
}

// A body without a state counts as asleep. One that merely wants to deactivate is still active for
// Bullet and so counts as awake.
bool Rigidbody::IsSleeping() const {
    return !state_ || !state_->body->isActive();
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Name("Rigidbody")
        .Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Method("Sleep", &Rigidbody::Sleep)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

// --- joints ------------------------------------------------------------------------------------------

Joint::~Joint() {
    // As with Rigidbody, disabling and then destroying a joint calls JointOff twice, so it must
    // accept a joint that is already off.
    if (auto* sim = SimOf(*this)) sim->JointOff(*this);
}
void Joint::OnEnable() {
    if (auto* sim = SimOf(*this)) sim->JointOn(*this);
}
void Joint::OnDisable() {
    if (auto* sim = SimOf(*this)) sim->JointOff(*this);
}
// Having a state is not enough; the Bullet constraint must exist too.
bool Joint::connected() const {
    return state_ && state_->constraint;
}

void PointJoint::Reflect(TypeBuilder<PointJoint>& t) {
    t.Name("PointJoint");
    ReflectBase(t);
}
void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Name("HingeJoint");
    ReflectBase(t);
    t.Field("lowerLimit", &HingeJoint::lowerLimit).Field("upperLimit", &HingeJoint::upperLimit);
}
void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
    t.Name("ConeTwistJoint");
    ReflectBase(t);
    t.Field("swingLimit1", &ConeTwistJoint::swingLimit1)
        .Field("swingLimit2", &ConeTwistJoint::swingLimit2)
        .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

// --- the module --------------------------------------------------------------------------------------

Physics::Physics(World& world, PhysicsSettings settings)
    : world_(world), sim_(std::make_unique<physics::Simulation>(world, settings)) {}
// Defined here because deleting the simulation through its unique_ptr needs the complete type,
// which simulation.h provides.
Physics::~Physics() = default;

// No copy is kept in Physics: the value goes straight to the simulation, and gravity() reads it
// back from there.
void Physics::SetGravity(Vec3 gravity) {
    sim_->SetGravity(gravity);
}
Vec3 Physics::gravity() const {
    return sim_->gravity();
}
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    sim_->Ignore(a, b, ignore);
}
bool Physics::IsIgnoringCollision(const Collider& a, const Collider& b) const {
    return sim_->IsIgnored(a, b);
}
void Physics::Step(float seconds) {
    sim_->Step(seconds);
}
void Physics::SetSleepAtRestFromStart(bool on) {
    sim_->SetSleepAtRestFromStart(on);
}
const PhysicsStats& Physics::stats() const {
    return sim_->stats();
}

Physics& InstallPhysics(World& world, PhysicsSettings settings) {
    // Calling this again returns the first instance and ignores the new settings. It also keeps
    // the hook below from being added twice, which would step the simulation twice per stage.
    if (Physics* existing = world.Find<Physics>()) return *existing;
    Physics& p = world.Emplace<Physics>(world, settings);
    // Physics is looked up on each run instead of being captured, so the hook does nothing when
    // the world no longer has one. The step length is read then too, so a changed fixedDeltaTime
    // takes effect at the next run.
    world.AddHook(Stage::Physics, [&world] {
        if (Physics* physics = world.Find<Physics>()) physics->Step(world.time.fixedDeltaTime);
    });
    return p;
}

// Lists the concrete types only; what they share comes in through ReflectBase in their Reflect
// functions. A new collider or joint type needs its own line here.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Add<Rigidbody>();
    registry.Add<BoxCollider>();
    registry.Add<SphereCollider>();
    registry.Add<CapsuleCollider>();
    registry.Add<PointJoint>();
    registry.Add<HingeJoint>();
    registry.Add<ConeTwistJoint>();
}

} // namespace sinkhole
