#include "platform/physics/lean_world.h"

namespace sinkhole::physics {

void LeanDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Asleep: velocities are zero (Bullet zeroes them as the body falls asleep, and anything
        // that sets one wakes the body), so damping and prediction would change nothing that is read.
        if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

} // namespace sinkhole::physics
