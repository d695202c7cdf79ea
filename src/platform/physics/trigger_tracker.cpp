#include "platform/physics/trigger_tracker.h"

#include <algorithm>

#include <utility>

#include "platform/physics/simulation.h"

namespace sinkhole::physics {

uint64_t TriggerTracker::KeyOf(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
    uint32_t u0 = static_cast<uint32_t>(p0->getUid()), u1 = static_cast<uint32_t>(p1->getUid());
    // Sorting the ids makes the key independent of argument order: 7 and 3 give (3 << 32) | 7
    // either way.
    if (u0 > u1) std::swap(u0, u1);
    return (static_cast<uint64_t>(u0) << 32) | u1;
}

namespace {

// An animated figure's limbs under its own volume: a kinematic body's trigger and a kinematic body
// below it. The figure moves them together, so the pair would be decided again every step, and all
// it could report is the figure touching itself. Switching either body's kinematic flag puts it back
// into the broadphase, which pairs it afresh.
bool OwnLimb(const SimObject& trigger, const SimObject& other) {
    if (trigger.role != SimObject::Role::BodyTrigger || other.role != SimObject::Role::Body) return false;
    const BodyState* figure = trigger.body;
    const BodyState* limb = other.body;
    if (!figure || !limb || figure == limb || !figure->kinematic || !limb->kinematic) return false;
    for (const Transform* p = limb->transform->parent(); p; p = p->parent())
        if (p == figure->transform) return true;
    return false;
}

} // namespace

btBroadphasePair* TriggerTracker::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (!IsTrigger(a) && !IsTrigger(b)) return nullptr;
    const uint64_t key = KeyOf(p0, p1);
    if (index_.count(key)) return nullptr;
    auto* simA = static_cast<SimObject*>(a->getUserPointer());
    auto* simB = static_cast<SimObject*>(b->getUserPointer());
    if (OwnLimb(*simA, *simB) || OwnLimb(*simB, *simA)) return nullptr;
    index_.emplace(key, candidates_.size());
    Candidate c;
    c.a = a;
    c.b = b;
    c.simA = simA;
    c.simB = simB;
    c.key = key;
    c.simA->pairs.push_back(key);
    c.simB->pairs.push_back(key);
    fresh_.push_back(key);
    candidates_.push_back(std::move(c));
    return nullptr;
}

void TriggerTracker::RemoveAt(size_t i) {
    if (changes_)
        for (const Contact& k : candidates_[i].cached)
            changes_->push_back({k, -1});
    const uint64_t key = candidates_[i].key;
    for (SimObject* o : {candidates_[i].simA, candidates_[i].simB}) {
        auto it = std::find(o->pairs.begin(), o->pairs.end(), key);
        if (it == o->pairs.end()) continue;
        *it = o->pairs.back();
        o->pairs.pop_back();
    }
    index_.erase(key);
    // The last candidate fills the gap, so its index entry must follow; slots are not stable
    // across removals.
    if (i + 1 != candidates_.size()) {
        candidates_[i] = std::move(candidates_.back());
        index_[candidates_[i].key] = i;
    }
    candidates_.pop_back();
}

void* TriggerTracker::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    auto it = index_.find(KeyOf(p0, p1));
    if (it != index_.end()) RemoveAt(it->second);
    return nullptr;
}

void TriggerTracker::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) {
    // Going backwards, whatever `RemoveAt` moves into slot i has already been checked.
    for (size_t i = candidates_.size(); i-- > 0;) {
        const Candidate& c = candidates_[i];
        if (c.a->getBroadphaseHandle() == proxy || c.b->getBroadphaseHandle() == proxy) RemoveAt(i);
    }
}

} // namespace sinkhole::physics
