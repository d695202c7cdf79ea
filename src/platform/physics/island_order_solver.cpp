/*
 * Reorders each group of contacts and joints by the stable ids of the bodies involved, then leaves
 * the solving to Bullet. solveGroup wraps every item in a key, sorts the keys and unpacks the
 * items into arrays of its own. Both passes share keyed_, so the manifolds must be copied out
 * before the joints are keyed. The arrays are members and are reused from call to call, so one
 * solver cannot run two groups at once.
 */
#include "platform/physics/island_order_solver.h"

#include <algorithm>
#include <utility>

namespace sinkhole::physics {
namespace {

uint64_t PairKey(int a, int b) {
    // Going through uint32_t keeps a negative `b` from spreading its sign bits over the upper
    // half. (1, 2) gives 0x100000002, and -1 becomes 0xFFFFFFFF, which sorts last.
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

template <class Keyed> void SortKeyed(std::vector<Keyed>& keyed) {
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        return x.pair != y.pair ? x.pair < y.pair : x.part < y.part;
    });
}

} // namespace

int StableIdOf(const btCollisionObject& o) {
    // An object without a broadphase proxy gets 0.
    return o.getBroadphaseHandle() ? o.getBroadphaseHandle()->m_uniqueId : 0;
}

btScalar IslandOrderSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                       btPersistentManifold** manifolds, int numManifolds,
                                       btTypedConstraint** constraints, int numConstraints,
                                       const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                       btDispatcher* dispatcher) {
    keyed_.clear();
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* m = manifolds[i];
        int a = StableIdOf(*m->getBody0()), b = StableIdOf(*m->getBody1());
        // A manifold without contacts keeps -1 and so sorts after the others of its pair.
        int partA = -1, partB = -1;
        if (m->getNumContacts() > 0) {
            partA = m->getContactPoint(0).m_index0;
            partB = m->getContactPoint(0).m_index1;
        }
        // Bullet may store a pair either way round. Ids (7, 3) with parts (0, 4) become (3, 7)
        // with (4, 0), the same key as the reverse order gives.
        if (a > b) {
            std::swap(a, b);
            std::swap(partA, partB);
        }
        keyed_.push_back({PairKey(a, b), PairKey(partA, partB), m});
    }
    SortKeyed(keyed_);
    manifolds_.clear();
    for (const Keyed& k : keyed_)
        manifolds_.push_back(static_cast<btPersistentManifold*>(k.item));

    keyed_.clear();
    for (int i = 0; i < numConstraints; ++i) {
        btTypedConstraint* c = constraints[i];
        int a = StableIdOf(c->getRigidBodyA()), b = StableIdOf(c->getRigidBodyB());
        if (a > b) std::swap(a, b);
        // Several joints between the same two bodies are told apart by their user id.
        keyed_.push_back({PairKey(a, b), static_cast<uint32_t>(c->getUserConstraintId()), c});
    }
    SortKeyed(keyed_);
    constraints_.clear();
    for (const Keyed& k : keyed_)
        constraints_.push_back(static_cast<btTypedConstraint*>(k.item));

    // The counts still hold, since the passes above only reorder.
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds_.data(), numManifolds,
                                                           constraints_.data(), numConstraints, info,
                                                           debugDrawer, dispatcher);
}

} // namespace sinkhole::physics
