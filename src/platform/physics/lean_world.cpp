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

void LeanDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // Bullet's own pass resets every hit fraction, then makes contacts only for bodies with a motion
    // threshold that move farther than it, and only when continuous collision is on.
    bool anyContinuous = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1.f);
        anyContinuous = anyContinuous || body->getCcdSquareMotionThreshold() != 0;
    }
    if (anyContinuous && getDispatchInfo().m_useContinuous) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    releasePredictiveContacts(); // those of a step that had continuous bodies
}

} // namespace sinkhole::physics
