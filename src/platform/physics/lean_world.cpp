#include "platform/physics/lean_world.h"

namespace sinkhole::physics {

void LeanDynamicsWorld::addRigidBody(btRigidBody* body) {
    if (body->getMotionState()) ++motionStates_;
    btDiscreteDynamicsWorld::addRigidBody(body);
}

void LeanDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    if (body->getMotionState()) ++motionStates_;
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

void LeanDynamicsWorld::removeRigidBody(btRigidBody* body) {
    if (body->getMotionState() && body->getBroadphaseHandle()) --motionStates_; // only if it was in
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void LeanDynamicsWorld::synchronizeMotionStates() {
    if (motionStates_ > 0) btDiscreteDynamicsWorld::synchronizeMotionStates();
}

void LeanDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    anyContinuous_ = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // What the predictive contacts' pass would do first (createPredictiveContacts).
        body->setHitFraction(1.f);
        anyContinuous_ = anyContinuous_ || body->getCcdSquareMotionThreshold() != 0;
        // Asleep: velocities are zero (Bullet zeroes them as the body falls asleep, and anything
        // that sets one wakes the body), so damping and prediction would change nothing that is read.
        if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void LeanDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // Bullet's own pass resets every hit fraction (done while predicting), then makes contacts only for
    // bodies with a motion threshold that move farther than it, and only when continuous collision is on.
    if (anyContinuous_ && getDispatchInfo().m_useContinuous) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    releasePredictiveContacts(); // those of a step that had continuous bodies
}

} // namespace sinkhole::physics
