#pragma once
// Broadphase pairs that have a trigger on one side, kept up to date by the pair cache's own add and
// remove callbacks, so that deciding trigger contacts never walks the whole pair cache.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sinkhole::physics {

struct ColliderState;

/// A touching pair of colliders; `a` has the lower serial, `key` orders pairs deterministically.
struct Contact {
    uint64_t key = 0;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    friend bool operator<(const Contact& x, const Contact& y) { return x.key < y.key; }
};

struct Report {
    Contact contact;
    bool enter = true;
};

struct Candidate {
    btCollisionObject* a = nullptr;
    btCollisionObject* b = nullptr;
    uint64_t key = 0; ///< the two proxies' ids
    /// Pose versions of both objects when `cached` was decided; 0 before the first decision.
    uint32_t versionA = 0, versionB = 0;
    std::vector<Contact> cached;
};

class TriggerTracker : public btOverlappingPairCallback {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    std::vector<Candidate>& candidates() { return candidates_; }

private:
    static uint64_t KeyOf(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1);
    void RemoveAt(size_t i);
    std::vector<Candidate> candidates_;
    std::unordered_map<uint64_t, size_t> index_;
};

/// A trigger is an object without contact response.
inline bool IsTrigger(const btCollisionObject* o) {
    return !o->hasContactResponse();
}

} // namespace sinkhole::physics
