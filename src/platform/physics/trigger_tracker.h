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

struct SimObject;

/// A change to how many sources (candidate pairs, frozen contacts of parked bodies) hold a contact.
struct ContactChange {
    Contact contact;
    int delta = 0;
    friend bool operator<(const ContactChange& x, const ContactChange& y) {
        return x.contact.key < y.contact.key;
    }
};

struct Candidate {
    btCollisionObject* a = nullptr;
    btCollisionObject* b = nullptr;
    SimObject* simA = nullptr; ///< the objects' user pointers, kept so a step need not fetch them
    SimObject* simB = nullptr;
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
    /// Where the contacts of candidates that go away are taken back (set by the simulation).
    void SetChanges(std::vector<ContactChange>* changes) { changes_ = changes; }
    Candidate* Find(uint64_t key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &candidates_[it->second];
    }
    /// Keys of candidates added since the simulation last decided them.
    std::vector<uint64_t>& fresh() { return fresh_; }

private:
    static uint64_t KeyOf(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1);
    void RemoveAt(size_t i);
    std::vector<Candidate> candidates_;
    std::unordered_map<uint64_t, size_t> index_;
    std::vector<ContactChange>* changes_ = nullptr;
    std::vector<uint64_t> fresh_;
};

/// A trigger is an object without contact response.
inline bool IsTrigger(const btCollisionObject* o) {
    return !o->hasContactResponse();
}

} // namespace sinkhole::physics
