// One physics step: follow the transforms, simulate, write poses back, decide and report triggers.
#include <algorithm>
#include <chrono>

#include "platform/core/fault.h"
#include "platform/core/world.h"
#include "platform/physics/simulation.h"

namespace sinkhole::physics {
namespace {

// How many bodies ahead the write-back asks for the memory it will touch.
constexpr int kWriteAhead = 4;

// Asks for the cache lines of a transform that writing its pose touches, before it is written.
void PrefetchPoseWrite(const Transform* transform) {
    const char* at = reinterpret_cast<const char*>(transform);
    for (size_t offset = 0; offset < Transform::kPoseWriteBytes; offset += 64)
        __builtin_prefetch(at + offset);
}

btTransform PoseOf(const Transform& t) {
    Vec3 p;
    Quat q;
    t.WorldPose(p, q);
    return ToBt(p, q);
}

// Within a micrometre and a few microradians. Rotations compare by their quaternions (q and -q are
// one rotation): a dot product near 1 cannot tell angles below a milliradian apart in floats.
bool SamePose(const btTransform& a, const btTransform& b) {
    // Most poses that differ differ in place: the rotations are taken out of the matrices only then.
    if (!((a.getOrigin() - b.getOrigin()).length2() < 1e-12f)) return false;
    // A pose written again unchanged has the very same matrix: its rotation would be the same.
    if (a.getBasis() == b.getBasis()) return true;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::min((qa - qb).length2(), (qa + qb).length2()) < 1e-12f;
}

// The transforms of a chain held while a body's scale is taken; a deeper chain takes two walks.
constexpr int kDeepestChain = 64;

// The size of the transform's world scale, multiplied as `Transform::lossyScale` does (from the root
// down, so that it equals what the colliders were sized by), and its depth, in one walk up the chain.
Vec3 ScaleAndDepth(const Transform& t, int& depth) {
    const Transform* chain[kDeepestChain];
    int n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (n == kDeepestChain) {
            depth = 0;
            for (const Transform* q = t.parent(); q; q = q->parent())
                ++depth;
            return glm::abs(t.lossyScale());
        }
        chain[n++] = p;
    }
    depth = n - 1;
    Vec3 scale = chain[n - 1]->localScale();
    for (int i = n - 2; i >= 0; --i)
        scale = scale * chain[i]->localScale();
    return glm::abs(scale);
}

} // namespace

void Simulation::Step(float seconds) {
    if (seconds > 0) stepSeconds_ = seconds;
    const auto start = std::chrono::steady_clock::now();
    SyncFromTransforms();
    ApplyChanges();
    UnparkNear();
    // The step's writes are this write-back's: the roots are written as Bullet integrates them.
    ++writeBacks_;
    awakeWritten_ = 0;
    if (seconds > 0)
        dynamics_->stepSimulation(seconds, 0, seconds);
    else
        dynamics_->ReportAwake();
    WriteBack();
    DecideTriggers();
    Deliver();
    ForgetDeadContacts(); // of colliders the trigger callbacks took off
    ParkFar();
    stats_.steps += 1;
    stats_.bodies = static_cast<int>(bodies_.size());
    stats_.staticColliders = 0;
    for (const ColliderState* c : watched_)
        if (!c->dead && !c->body) ++stats_.staticColliders;
    stats_.pairs = broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    stats_.triggerPairs = static_cast<int>(tracker_.candidates().size());
    stats_.triggerContacts = static_cast<int>(touching_.size());
    stats_.parkedBodies = parkedBodies();
    stats_.stepMicros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// --- before the step: the transforms lead ------------------------------------------------------------

void Simulation::SyncFromTransforms() {
    CollectWritten(false);
    // In the order the bodies were made, as a walk over all of them would go, so that runs agree.
    SortVisits();
    for (BodyState* b : visit_) {
        b->visitQueued = false;
        if (b->dead) continue;
        if (b->parked) {
            // Game code moved or woke it: it is back before anything reads or steps it.
            if (!b->written && !b->body->isActive()) continue;
            Unpark(*b);
        }
        if (!b->sim.inWorld) continue;
        if (b->written)
            SyncBody(*b);
        else
            RestIfStill(*b); // one made kinematic since the list below was drawn up
    }
    for (BodyState* b : kinematic_)
        if (!b->dead && b->sim.inWorld && !b->written) RestIfStill(*b);
    for (BodyState* b : visit_)
        b->written = false;
    visit_.clear();
    std::sort(writtenColliders_.begin(), writtenColliders_.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
    for (ColliderState* c : writtenColliders_) {
        c->written = false;
        if (!c->dead && c->watched) SyncWatched(*c);
    }
    writtenColliders_.clear();
}

// The game writes mostly the same transforms in the same order every frame (the animated limbs): the
// order found for a list is kept, and a list equal to the last one, of bodies that are all still
// there, takes it without sorting.
void Simulation::SortVisits() {
    if (visit_.size() < 2) return;
    if (visitSortKept_ && visit_ == visitAsListed_) {
        std::copy(visitSorted_.begin(), visitSorted_.end(), visit_.begin());
        return;
    }
    visitAsListed_ = visit_;
    std::sort(visit_.begin(), visit_.end(),
              [](const BodyState* x, const BodyState* y) { return x->order < y->order; });
    visitSorted_ = visit_;
    visitSortKept_ = true;
}

void Simulation::CollectWritten(bool skipOwnWrites) {
    world_.TakeWrittenTransforms(written_);
    size_t own = 0;
    for (const Transform* t : written_) {
        // The write-back lists the bodies it writes in its order: those alone on their transforms
        // need no look-up (nothing else follows that transform).
        if (skipOwnWrites && own < writtenBack_.size() && writtenBack_[own] == t) {
            ++own;
            continue;
        }
        const auto it = watchers_.find(t);
        if (it == watchers_.end()) continue;
        for (BodyState* b : it->second.bodies) {
            if (b->written || (skipOwnWrites && b->writtenBackIn == writeBacks_)) continue;
            b->written = true;
            Visit(*b);
        }
        if (it->second.watchedColliders == 0) continue; // a limb's own collider follows its body
        for (ColliderState* c : it->second.colliders) {
            if (c->written || !c->watched ||
                (skipOwnWrites && c->body && c->body->writtenBackIn == writeBacks_))
                continue;
            c->written = true;
            writtenColliders_.push_back(c);
        }
    }
}

// A kinematic body that stood still rests, so the broadphase need not refresh it.
void Simulation::RestIfStill(BodyState& b) {
    btRigidBody& body = *b.body;
    if (!b.kinematic || !body.isActive()) return;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.forceActivationState(ISLAND_SLEEPING);
}

// The body's transform was written since the last step (the world listed it): it leads.
void Simulation::SyncBody(BodyState& b) {
    btRigidBody& body = *b.body;
    const btTransform pose = PoseOf(*b.transform);
    int depth = 0;
    const Vec3 scale = ScaleAndDepth(*b.transform, depth);
    for (ColliderState* s : b.solids)
        if (!s->watched && glm::any(glm::notEqual(scale, s->seenScale)))
            s->shapeDirty = structureDirty_ = collidersDirty_ = true;
    for (ColliderState* s : b.triggers)
        if (!s->watched && glm::any(glm::notEqual(scale, s->seenScale)))
            s->shapeDirty = structureDirty_ = collidersDirty_ = true;
    if (depth != b.depth) writeOrderDirty_ = structureDirty_ = true;
    if (SamePose(pose, body.getWorldTransform())) return;
    body.setWorldTransform(pose);
    if (!b.kinematic) {
        // A teleport keeps the velocities (also when an ancestor carried the body along).
        body.setInterpolationWorldTransform(pose);
        body.setCenterOfMassTransform(pose);
    }
    // An animated limb is awake already: waking it again would change nothing.
    if (body.getActivationState() != ACTIVE_TAG || body.getDeactivationTime() != 0) body.activate(true);
    PoseChanged(b.sim);
    if (!b.triggers.empty()) MoveBodyTriggers(b);
    NoteMoved(b.sim);
    for (ColliderState* t : b.triggers)
        NoteMoved(t->own);
}

void Simulation::SyncWatched(ColliderState& s) {
    if (s.body && s.body->parked) Unpark(*s.body);
    if (NearestBody(*s.transform) != s.body) {
        s.ownerDirty = structureDirty_ = collidersDirty_ = true;
        return;
    }
    if (glm::any(glm::notEqual(glm::abs(s.transform->lossyScale()), s.seenScale))) {
        s.shapeDirty = structureDirty_ = collidersDirty_ = true;
        return;
    }
    Vec3 p;
    Quat q;
    s.transform->WorldPose(p, q);
    const btTransform world = ToBt(p + q * (s.collider->center() * s.seenScale), q);
    if (!s.body) {
        if (SamePose(world, s.ownObject->getWorldTransform())) return;
        s.ownObject->setWorldTransform(world);
        dynamics_->updateSingleAabb(s.ownObject.get());
        PoseChanged(s.own);
        NoteMoved(s.own);
        return;
    }
    const btTransform local = PoseOf(*s.body->transform).inverse() * world;
    if (SamePose(local, s.local)) return;
    if (s.isTrigger) {
        s.local = local;
        s.ownObject->setWorldTransform(s.body->body->getWorldTransform() * local);
        dynamics_->updateSingleAabb(s.ownObject.get());
        PoseChanged(s.own);
        NoteMoved(s.own);
    } else {
        s.body->shapeDirty = structureDirty_ = bodiesDirty_ = true;
    }
}

void Simulation::MoveBodyTriggers(BodyState& b) {
    for (ColliderState* t : b.triggers) {
        if (!t->own.inWorld) continue;
        t->ownObject->setWorldTransform(b.body->getWorldTransform() * t->local);
        dynamics_->updateSingleAabb(t->ownObject.get());
        PoseChanged(t->own);
    }
}

// --- after the step: the bodies lead -----------------------------------------------------------------

// Bullet has just integrated the body: its pose is final for the step, and the body is still in the
// cache. Only the bodies it has awake move, so these are the only ones written. A root's write moves
// no other body's world pose, so the roots go in Bullet's order; bodies with an ancestor wait for the
// step's end, to be written parents first (WriteBack).
void Simulation::Integrated(int index) {
    const auto& bodies = dynamics_->getNonStaticRigidBodies();
    // The states and transforms lie apart in memory: ask for the next ones early.
    if (index + 2 * kWriteAhead < bodies.size()) {
        const WriteSlot& next = writeSlots_[bodies[index + 2 * kWriteAhead]->getUserIndex()];
        __builtin_prefetch(next.state);
        PrefetchPoseWrite(next.transform);
    }
    const int at = bodies[index]->getUserIndex();
    if (writeSlots_[at].nested)
        nestedAwake_.push_back(at);
    else
        WriteBody(writeSlots_[at], false);
}

// Writes the body's pose to its transform. Its triggers and its settling read what the rest of the
// step leaves (the sleep timer Bullet moves after integrating): during the step they wait.
void Simulation::WriteBody(const WriteSlot& slot, bool stepOver) {
    BodyState* b = slot.state;
    if (b->dead) return;
    ++awakeWritten_;
    const btTransform& pose = slot.body->getWorldTransform();
    // A parent that stays put keeps its inverse for all the children written under it.
    slot.transform->SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    b->writtenBackIn = writeBacks_;
    writtenBack_.push_back(b->alone ? slot.transform : nullptr);
    PoseChanged(b->sim);
    if (!b->settling && b->triggers.empty()) return;
    if (!stepOver) {
        finishAfterStep_.push_back(b);
        return;
    }
    if (b->settling) Settle(*b);
    if (!b->triggers.empty()) MoveBodyTriggers(*b);
}

void Simulation::WriteBack() {
    for (BodyState* b : finishAfterStep_) {
        if (b->settling) Settle(*b);
        if (!b->triggers.empty()) MoveBodyTriggers(*b);
    }
    finishAfterStep_.clear();
    // Places in the write order: parents first.
    if (!std::is_sorted(nestedAwake_.begin(), nestedAwake_.end()))
        std::sort(nestedAwake_.begin(), nestedAwake_.end());
    for (int at : nestedAwake_)
        WriteBody(writeSlots_[at], true);
    nestedAwake_.clear();
    const int active = awakeWritten_ + dynamics_->awakeKinematicBodies();
    stats_.activeBodies = active;
    // What the writes moved besides the bodies written and the colliders they carry (a resting child
    // body, a kinematic one) is followed in the next step.
    CollectWritten(true);
    writtenBack_.clear();
}

// A new body that has come to rest where the solver keeps it (slower than a few millimetres a second
// for a few steps in a row, and its pose standing as still) may sleep now rather than after Bullet's
// delay of 2 s. The pose counts too: the solver pushes a body out of the ground by moving it, not
// by giving it velocity, so one that landed hard reads still while it is still rising out. Its sleep
// timer is set to the delay, so Bullet puts it (and its island, once every body of it agrees) to
// sleep at the end of the next step, unless it moves faster than the sleeping thresholds first. Only
// the first rest after a body appears is shortened; later ones take the usual delay.
void Simulation::Settle(BodyState& b) {
    constexpr int kStillSteps = 5;
    constexpr float kStill = 0.005f; // units (radians) per second
    btRigidBody& body = *b.body;
    const btTransform& pose = body.getWorldTransform();
    const Vec3 position = ToVec(pose.getOrigin());
    const Quat rotation = ToQuat(pose.getRotation());
    const float still = kStill * stepSeconds_;
    const bool poseStill =
        glm::length(position - b.settlePosition) <= still &&
        std::min(glm::length(rotation - b.settleRotation), glm::length(rotation + b.settleRotation)) <= still;
    b.settlePosition = position;
    b.settleRotation = rotation;
    if (!poseStill || body.getLinearVelocity().length2() > kStill * kStill ||
        body.getAngularVelocity().length2() > kStill * kStill) {
        b.stillSteps = 0;
        return;
    }
    if (++b.stillSteps < kStillSteps) return;
    b.settling = false;
    if (body.getDeactivationTime() < gDeactivationTime) body.setDeactivationTime(gDeactivationTime);
}

// --- triggers ----------------------------------------------------------------------------------------

// The collider's world pose for the exact test: its own object's, its body's when it is the body's
// whole shape (its local pose is then the identity), else composed into `scratch`.
const btTransform& Simulation::ExactPoseOf(const ColliderState& s, btTransform& scratch) {
    if (!s.body || s.isTrigger) return s.ownObject->getWorldTransform();
    const btTransform& body = s.body->body->getWorldTransform();
    if (s.body->sim.single == &s) return body;
    scratch = body * s.local;
    return scratch;
}

bool Simulation::Reportable(const ColliderState& s) const {
    if (s.dead || !s.collider) return false;
    const Collider& c = *s.collider;
    return !c.destroyPending() && !c.gameObject().destroyPending() && c.gameObject().activeInHierarchy();
}

// What a candidate pair touches now; what it held before is taken back.
void Simulation::Decide(Candidate& cand) {
    SimObject* sa = cand.simA;
    SimObject* sb = cand.simB;
    if (cand.versionA == sa->poseVersion && cand.versionB == sb->poseVersion) return;
    cand.versionA = sa->poseVersion;
    cand.versionB = sb->poseVersion;
    decided_.clear();
    FindContacts(*sa, *sb, decided_);
    // Mostly a moved pair touches as it did: then nothing changes.
    if (decided_.size() == cand.cached.size() &&
        std::equal(decided_.begin(), decided_.end(), cand.cached.begin(),
                   [](const Contact& x, const Contact& y) { return x.a == y.a && x.b == y.b; }))
        return;
    for (const Contact& k : cand.cached)
        changes_.push_back({k, -1});
    for (const Contact& k : decided_)
        changes_.push_back({k, +1});
    cand.cached.swap(decided_);
}

void Simulation::FindContacts(SimObject& sa, SimObject& sb, std::vector<Contact>& out) {
    // Static against static reports nothing; everything else has a body on one side.
    if (!sa.body && !sb.body) return;
    if (sa.body == sb.body) return; // a body's own colliders never meet each other
    const auto collidersOf = [](SimObject& o, ColliderState*(&one)[1]) -> std::pair<ColliderState**, size_t> {
        if (o.single) {
            one[0] = o.single;
            return {one, 1};
        }
        if (o.role == SimObject::Role::Body) return {o.body->solids.data(), o.body->solids.size()};
        return {nullptr, 0};
    };
    ColliderState* oneA[1];
    ColliderState* oneB[1];
    auto [la, na] = collidersOf(sa, oneA);
    auto [lb, nb] = collidersOf(sb, oneB);
    for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j) {
            ColliderState* x = la[i];
            ColliderState* y = lb[j];
            if (!x->isTrigger && !y->isTrigger) continue;
            if (x->dead || y->dead) continue;
            btTransform scratchX, scratchY;
            if (!ShapesOverlap(x->exact, ExactPoseOf(*x, scratchX), y->exact, ExactPoseOf(*y, scratchY)))
                continue;
            if (x->serial > y->serial) std::swap(x, y);
            out.push_back({(uint64_t(x->serial) << 32) | y->serial, x, y});
        }
}

void Simulation::DecideTriggers() {
    // Only candidates that are new or one of whose objects moved can touch otherwise than before.
    for (uint64_t key : tracker_.fresh())
        if (Candidate* cand = tracker_.Find(key)) Decide(*cand);
    tracker_.fresh().clear();
    for (SimObject* o : poseChanged_) {
        o->poseQueued = false;
        for (uint64_t key : o->pairs)
            if (Candidate* cand = tracker_.Find(key)) Decide(*cand);
    }
    poseChanged_.clear();
    reports_.clear();
    if (changes_.empty()) return;
    // Fold the changes into the touching list: contacts whose sources drop to none exit, contacts
    // that gain their first enter, in key order.
    std::sort(changes_.begin(), changes_.end());
    auto at = touching_.begin();
    for (size_t c = 0; c < changes_.size();) {
        const uint64_t key = changes_[c].contact.key;
        int delta = 0;
        const Contact* added = nullptr;
        for (; c < changes_.size() && changes_[c].contact.key == key; ++c) {
            delta += changes_[c].delta;
            if (changes_[c].delta > 0) added = &changes_[c].contact;
        }
        if (delta == 0) continue;
        at = std::lower_bound(at, touching_.end(), key,
                              [](const Touch& t, uint64_t k) { return t.contact.key < k; });
        if (at != touching_.end() && at->contact.key == key) {
            at->sources += delta;
            if (at->sources > 0) continue;
            reports_.push_back({at->contact, false});
            at = touching_.erase(at);
        } else if (delta > 0 && added) {
            reports_.push_back({*added, true});
            at = touching_.insert(at, {*added, delta});
        }
    }
    changes_.clear();
}

void Simulation::Notify(GameObject& target, Collider& other, bool enter) {
    if (!target.activeInHierarchy() || target.destroyPending()) return;
    const auto& list = target.components();
    const size_t n = list.size(); // components added by a callback hear from the next report on
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->destroyPending()) continue;
        if (enter)
            RunGuarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
        else
            RunGuarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
        if (!target.activeInHierarchy()) return;
    }
}

void Simulation::Deliver() {
    stats_.triggerReports = 0;
    for (const Report& r : reports_) {
        ColliderState* a = r.contact.a;
        ColliderState* b = r.contact.b;
        if (!Reportable(*a) || !Reportable(*b)) continue;
        ++stats_.triggerReports;
        Collider& ca = *a->collider;
        Collider& cb = *b->collider;
        const auto bodyObject = [](const ColliderState* s) -> GameObject* {
            return s->body && !s->body->dead ? &s->body->transform->gameObject() : nullptr;
        };
        GameObject* targets[4] = {&ca.gameObject(), bodyObject(a), &cb.gameObject(), bodyObject(b)};
        if (targets[1] == targets[0]) targets[1] = nullptr;
        if (targets[3] == targets[2]) targets[3] = nullptr;
        for (int t = 0; t < 4; ++t) {
            if (!targets[t]) continue;
            // A callback may have disabled, deactivated or destroyed either side: the rest is dropped.
            if (!Reportable(*a) || !Reportable(*b)) break;
            Notify(*targets[t], t < 2 ? cb : ca, r.enter);
        }
    }
}

} // namespace sinkhole::physics
