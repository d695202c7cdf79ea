#pragma once
// Bullet's sequential impulse solver, fed each island's contacts and joints in an order of their own.
// Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace sinkhole::physics {

/// The key Bullet's broadphase hands a new proxy, and the solver orders by: the physics layer sets it
/// from the object's creation order, so it is the same whatever else was added or taken out before.
int StableIdOf(const btCollisionObject& o);

/// Bullet sorts the contact manifolds of all awake islands by island with an unstable sort, and
/// joints likewise, so the order in which one island's contacts are solved (and with it the last
/// bits of every velocity) depends on which other islands are awake and on the history of the pair
/// cache. This solver first sorts what it is given by the bodies' stable ids (then, for the several
/// manifolds of a compound pair, by the child shapes of their first point), so an island's outcome
/// depends on that island alone.
class IslandOrderSolver : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;

private:
    struct Keyed {
        uint64_t pair;
        uint64_t part;
        void* item;
    };
    std::vector<Keyed> keyed_;
    std::vector<btPersistentManifold*> manifolds_;
    std::vector<btTypedConstraint*> constraints_;
};

} // namespace sinkhole::physics
