// Parking: a body asleep far from anything that moves leaves Bullet's world, so that it costs
// nothing per step (Bullet damps, predicts, pairs and sorts into islands every body it holds, asleep
// or not), and comes back before anything can reach it.
//
// Why the game sees no difference: a sleeping body changes only when something wakes it, and only
// three things do. Game code (a transform write, a force, a velocity, a property, an ignore, a joint):
// the body comes back at the start of the step, before the write is read. A body or a collider that
// moves or appears near it, through a broadphase pair: the body comes back before the step in which
// the mover's box, grown by the margin and by how far it can travel in the step, reaches it. Its
// trigger contacts cannot change while nothing near it moves, so they are kept as they were and
// count as touching. It comes back asleep, with its velocities, gravity and broadphase filter as they
// were; Bullet keeps no contact points for a pair of a sleeping body and a static one, so none are
// lost. Only bodies asleep for a while are parked: by then Bullet's broadphase holds exactly their
// boxes, as it does for a body just added.
#include <algorithm>
#include <cassert>

#include "platform/physics/simulation.h"

namespace sinkhole::physics {
namespace {

// Steps a body must have slept before it may leave: the broadphase has moved it to its set of
// resting boxes and dropped the pairs its moving box made.
constexpr int kRestingSteps = 25;

// Beyond any level: a mover this large (or a broken pose) is always looked up.
constexpr float kFarReach = 1e6f;

Box ProxyBox(const btCollisionObject& o) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    return {p->m_aabbMin, p->m_aabbMax};
}

Box ShapeBox(const btCollisionObject& o) {
    Box b;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), b.min, b.max);
    return b;
}

} // namespace

// Calls `emit` with the boxes of an awake body and of its triggers in the world, grown by `margin` and
// by how far the body can go in one step. One computation for gathering them all and for asking one
// body again (ParkFar's witness), so that both get the same boxes bit for bit.
template <class Emit> void Simulation::LiveBoxesOf(const btRigidBody& rb, float margin, Emit emit) const {
    const float dt = stepSeconds_;
    const float fall = gravity_.x * gravity_.x + gravity_.y * gravity_.y + gravity_.z * gravity_.z;
    Box box = ShapeBox(rb);
    const float radius = (box.max - box.min).length() * 0.5f;
    const float reach = margin + (rb.getLinearVelocity().length() + std::sqrt(fall) * dt) * dt +
                        rb.getAngularVelocity().length() * dt * radius;
    emit(box.Grown(reach));
    const auto* so = static_cast<const SimObject*>(rb.getUserPointer());
    if (!so || !so->body) return;
    for (const ColliderState* t : so->body->triggers)
        if (t->own.inWorld) emit(ShapeBox(*t->ownObject).Grown(reach));
}

// Everything that may move in the coming step, as boxes grown by `margin` and by how far each can go
// in one step; what was moved (moved_) only if `withMoved`. Where each box came from is noted beside it.
void Simulation::GatherLiveBoxes(float margin, bool withMoved) {
    live_.clear();
    liveSources_.clear();
    const auto& bodies = dynamics_->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody& rb = *bodies[i];
        if (!rb.isActive()) continue;
        LiveBoxesOf(rb, margin, [&](const Box& box) {
            live_.push_back(box);
            liveSources_.push_back(i);
        });
    }
    if (!withMoved) return;
    for (size_t j = 0; j < moved_.size(); ++j)
        if (moved_[j]->inWorld) {
            live_.push_back(ShapeBox(*moved_[j]->object).Grown(margin));
            liveSources_.push_back(MovedSource(j));
        }
}

// Whether the object's box, grown by the margin, meets no parked body, known without building the box.
// One look at a wide box around it answers for every pose whose origin stays within the slack of where
// it was, until a body is parked: the index only loses boxes meanwhile (MovesWhereNothingIsParked
// answers from it in between). The wide box bounds the shape's box in any rotation.
bool Simulation::LooksWhereNothingIsParked(SimObject& o) {
    const btVector3& at = o.object->getWorldTransform().getOrigin();
    const uint64_t now = parked_.insertions();
    const auto reachOf = [](const btCollisionObject& object) {
        btVector3 low, high;
        object.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        return ((high - low) * 0.5f).length() + ((high + low) * 0.5f).length();
    };
    if (o.shapeReach < 0) o.shapeReach = reachOf(*o.object);
    assert(o.shapeReach == reachOf(*o.object) && "a shape changed in the world");
    const float reach = o.shapeReach;
    // Room for the rounding of the boxes' sums, far above it at any distance from the origin.
    const float room = 1e-4f * (1 + at.absolute()[at.absolute().maxAxis()]);
    const float r = reach + parkMargin_ + kQuietSlack + room;
    if (!(r < kFarReach) || parked_.AnyOverlapping({at - btVector3(r, r, r), at + btVector3(r, r, r)}))
        return false;
    o.quietOrigin = at;
    o.quietAt = now;
    return true;
}

int Simulation::FirstNearLive(const Box& box) const {
    for (size_t i = 0; i < live_.size(); ++i)
        if (live_[i].Overlaps(box)) return static_cast<int>(i);
    return -1;
}

// Any box that GatherLiveBoxes would gather now will do, whoever it belongs to: so a place in Bullet's
// bodies or in moved_ is enough (what is there now may be another body than the one that was).
bool Simulation::WitnessStillNear(int source, const Box& box, float margin) const {
    if (source <= MovedSource(0)) {
        const size_t j = static_cast<size_t>(MovedSource(0) - source);
        return j < moved_.size() && moved_[j]->inWorld &&
               ShapeBox(*moved_[j]->object).Grown(margin).Overlaps(box);
    }
    const auto& bodies = dynamics_->getNonStaticRigidBodies();
    if (source < 0 || source >= bodies.size() || !bodies[source]->isActive()) return false;
    bool near = false;
    LiveBoxesOf(*bodies[source], margin, [&](const Box& live) { near = near || live.Overlaps(box); });
    return near;
}

Box Simulation::ParkedBoxOf(const BodyState& b) const {
    Box box = ProxyBox(*b.body);
    for (const ColliderState* t : b.triggers) {
        if (!t->own.inWorld) continue;
        const Box tb = ProxyBox(*t->ownObject);
        box.min.setMin(tb.min);
        box.max.setMax(tb.max);
    }
    return box;
}

void Simulation::UnparkNear() {
    if (parked_.size() == 0) return;
    GatherLiveBoxes(parkMargin_, false);
    parkBuffer_.clear();
    for (const Box& l : live_)
        parked_.Overlapping(l, parkBuffer_);
    // After the awake bodies, as their boxes came first; a look that would find nothing is left out,
    // which changes nothing that is found.
    for (SimObject* o : moved_)
        if (o->inWorld && !MovesWhereNothingIsParked(*o))
            parked_.Overlapping(ShapeBox(*o->object).Grown(parkMargin_), parkBuffer_);
    // In the order found (a body met twice comes back once), so that runs agree.
    for (BodyState* b : parkBuffer_)
        if (b->parked) Unpark(*b);
}

// After the step: what moved before it (moved_) may move again in the next one.
void Simulation::ParkFar() {
    if (!parkDistantSleepers_) return;
    CollectWritten(false); // what the trigger callbacks wrote
    const int64_t step = stats_.steps;
    for (const auto& j : joints_)
        if (j->constraint && j->a && j->b) j->a->jointStep = j->b->jointStep = step;
    parkBuffer_.clear();
    bool gathered = false;
    const auto& bodies = dynamics_->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody& rb = *bodies[i];
        auto* so = static_cast<SimObject*>(rb.getUserPointer());
        BodyState* b = so ? so->body : nullptr;
        if (!b) continue;
        if (b->kinematic || rb.getActivationState() != ISLAND_SLEEPING) {
            b->restingSteps = 0;
            continue;
        }
        if (++b->restingSteps < kRestingSteps) continue;
        // Anything queued for it is applied with the body in the world.
        if (b->dead || b->shapeDirty || b->propsDirty || b->jointStep == step || b->written) continue;
        // Twice the margin: what leaves does not come back at once.
        const float margin = 2 * parkMargin_;
        const Box box = ParkedBoxOf(*b);
        // What kept it here last time mostly still does: its box then answers, as it is among those
        // gathered, and nothing else need be gathered for it.
        if (WitnessStillNear(b->parkWitness, box, margin)) continue;
        if (!gathered) {
            GatherLiveBoxes(margin, true);
            gathered = true;
        }
        const int near = FirstNearLive(box);
        if (near < 0)
            parkBuffer_.push_back(b);
        else
            b->parkWitness = liveSources_[near];
    }
    if (!parkBuffer_.empty()) Park(parkBuffer_);
    moved_.clear(); // its pointers last until the next step frees dead states
}

void Simulation::Park(std::vector<BodyState*>& leaving) {
    for (BodyState* b : leaving)
        b->parkingNow = true;
    // Their trigger contacts stay as they are while they are away.
    for (const Touch& t : touching_) {
        const Contact& k = t.contact;
        BodyState* owners[2] = {k.a->body, k.b->body};
        for (int i = 0; i < 2; ++i) {
            if (!owners[i] || !owners[i]->parkingNow || (i == 1 && owners[1] == owners[0])) continue;
            owners[i]->frozen.push_back(k);
            changes_.push_back({k, +1});
        }
    }
    for (BodyState* b : leaving) {
        b->parkingNow = false;
        const Box box = ParkedBoxOf(*b);
        btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
        b->sim.parkedGroup = proxy->m_collisionFilterGroup;
        b->sim.parkedMask = proxy->m_collisionFilterMask;
        dynamics_->removeRigidBody(b->body.get());
        b->sim.inWorld = false;
        for (ColliderState* t : b->triggers) {
            if (!t->own.inWorld) continue;
            btBroadphaseProxy* tp = t->ownObject->getBroadphaseHandle();
            t->own.parkedGroup = tp->m_collisionFilterGroup;
            t->own.parkedMask = tp->m_collisionFilterMask;
            dynamics_->removeCollisionObject(t->ownObject.get());
            t->own.inWorld = false;
            t->own.parked = true;
        }
        b->parked = true;
        b->parkedKey = parked_.Insert(box, b);
    }
}

void Simulation::Unpark(BodyState& b) {
    btRigidBody& rb = *b.body;
    const btVector3 gravity = rb.getGravity(); // adding hands out the world's; the body keeps its own
    dynamics_->addRigidBody(&rb, b.sim.parkedGroup, b.sim.parkedMask);
    rb.setGravity(gravity);
    b.sim.inWorld = true;
    for (ColliderState* t : b.triggers) {
        if (!t->own.parked) continue;
        dynamics_->addCollisionObject(t->ownObject.get(), t->own.parkedGroup, t->own.parkedMask);
        t->own.inWorld = true;
    }
    ForgetParked(b);
}

// It is no longer parked; its objects are in the world (Unpark) or are about to be rebuilt.
void Simulation::ForgetParked(BodyState& b) {
    parked_.Erase(b.parkedKey);
    b.parked = false;
    b.restingSteps = 0;
    for (ColliderState* t : b.triggers)
        t->own.parked = false;
    for (const Contact& k : b.frozen)
        changes_.push_back({k, -1});
    b.frozen.clear();
}

} // namespace sinkhole::physics
