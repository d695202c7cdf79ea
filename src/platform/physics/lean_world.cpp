#include "platform/physics/lean_world.h"

#include <cassert>

namespace sinkhole::physics {

void LeanDynamicsWorld::Added(btRigidBody* body) {
    if (body->getMotionState()) ++motionStates_;
    if (body->isKinematicObject()) kinematic_.push_back(body);
}

void LeanDynamicsWorld::addRigidBody(btRigidBody* body) {
    const bool in = body->getBroadphaseHandle() != nullptr; // Bullet adds a body only once
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (!in && body->getBroadphaseHandle()) Added(body);
}

void LeanDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    const bool in = body->getBroadphaseHandle() != nullptr;
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (!in && body->getBroadphaseHandle()) Added(body);
}

void LeanDynamicsWorld::removeRigidBody(btRigidBody* body) {
    if (body->getBroadphaseHandle()) { // only if it was in
        if (body->getMotionState()) --motionStates_;
        kinematic_.remove(body);
    }
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void LeanDynamicsWorld::saveKinematicState(btScalar timeStep) {
#ifndef NDEBUG
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        assert((!body || !body->isKinematicObject() || kinematic_.findLinearSearch2(body) >= 0) &&
               "a body switched to kinematic in the world: take it out and put it back");
    }
#endif
    for (int i = 0; i < kinematic_.size(); ++i) {
        btRigidBody* body = kinematic_[i];
        // As Bullet's own pass: only those still kinematic and awake.
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void LeanDynamicsWorld::synchronizeMotionStates() {
    if (motionStates_ > 0) btDiscreteDynamicsWorld::synchronizeMotionStates();
}

void LeanDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    anyContinuous_ = false;
    const bool gravity = gravityDue_; // once per stepSimulation, as Bullet adds it, however many substeps
    gravityDue_ = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (gravity && body->isActive()) body->applyGravity();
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

void LeanDynamicsWorld::integrateTransforms(btScalar timeStep) {
    // Bullet's own pass where it does more than integrate (sweeps for fast movers, restitution from
    // predictive contacts); the listener hears of the bodies after it.
    if (!listener_ || anyContinuous_ || m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        ReportAwake();
        return;
    }
    // Bullet's integration without a motion threshold on any body: each body's pose moves on once.
    // The sleep update that follows integration (with no action between) and the clearing of forces
    // that ends the step (with nothing after it that reads or adds a force) are done for each body
    // as it is passed, in the same order per body as Bullet's own passes.
    const bool activation = m_actions.size() == 0;
    const bool forces = activation && variableStep_ && !m_internalTickCallback;
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1.f);
        if (body->isActive() && !body->isStaticOrKinematicObject()) {
            body->predictIntegratedTransform(timeStep, predicted);
            body->proceedToTransform(predicted);
            listener_->Integrated(i);
        }
        if (activation) UpdateActivation(*body, timeStep);
        if (forces) body->clearForces();
    }
    activationUpdated_ = activation;
    forcesCleared_ = forces;
}

// Bullet's update of one body's sleep timer and state after a step.
void LeanDynamicsWorld::UpdateActivation(btRigidBody& body, btScalar timeStep) {
    body.updateDeactivation(timeStep);
    if (!body.wantsSleeping()) {
        if (body.getActivationState() != DISABLE_DEACTIVATION) body.setActivationState(ACTIVE_TAG);
        return;
    }
    if (body.isStaticOrKinematicObject()) {
        body.setActivationState(ISLAND_SLEEPING);
        return;
    }
    if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
    if (body.getActivationState() == ISLAND_SLEEPING) {
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
    }
}

void LeanDynamicsWorld::updateActivationState(btScalar timeStep) {
    if (activationUpdated_) {
        activationUpdated_ = false;
        return;
    }
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
}

int LeanDynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    // Without substeps Bullet takes one step of the given length (none for a length of zero).
    variableStep_ = maxSubSteps == 0;
    const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    variableStep_ = false;
    return steps;
}

void LeanDynamicsWorld::clearForces() {
    if (forcesCleared_) {
        forcesCleared_ = false;
        return;
    }
    btDiscreteDynamicsWorld::clearForces();
}

int LeanDynamicsWorld::awakeKinematicBodies() const {
    int awake = 0;
    for (int i = 0; i < kinematic_.size(); ++i)
        awake += kinematic_[i]->isActive();
    return awake;
}

void LeanDynamicsWorld::ReportAwake() {
    if (!listener_) return;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive() && !body->isStaticOrKinematicObject()) listener_->Integrated(i);
    }
}

} // namespace sinkhole::physics
