#pragma once
// Bullet's dynamics world with savings that change no result. Private to the physics module.
#include <btBulletDynamicsCommon.h>

namespace sinkhole::physics {

/// Told of every dynamic body the step moves, once its pose is the step's last (nothing later in the
/// step moves it). `index` is the body's place in `getNonStaticRigidBodies()`, in increasing order,
/// so that the listener may look ahead. It must not add or remove bodies, nor move any.
class IntegrationListener {
public:
    virtual ~IntegrationListener() = default;
    virtual void Integrated(int index) = 0;
};

/// Bullet's world, minus work whose outcome is never read. Each pass over every body costs a few
/// cache misses a body once the bodies outgrow the cache, so passes that do nothing are left out:
/// - it damps and predicts the motion of every dynamic body each step, sleeping ones included,
///   although a sleeping body has no velocity and its predicted pose is never read before the step
///   that wakes it predicts it afresh: sleeping bodies are skipped there;
/// - it predicts every awake body's motion a second time to look for fast movers that need
///   continuous collision (predictive contacts), even when no body asks for it (a body asks by a
///   motion threshold above 0; none of ours does): without such a body only the hit fractions are
///   reset, which is all that step leaves behind, and that is done in the pass that predicts;
/// - it walks every body to add gravity to its forces just before the pass that predicts motion,
///   which reads nothing of the forces: gravity is added in that pass;
/// - it walks every object of the world, static ones included, to save the pose of each kinematic
///   body: only the kinematic bodies are walked;
/// - after the step it walks every awake body to copy its pose into its motion state: skipped while
///   no body in the world has one;
/// - it leaves the poses it integrates for a later walk over every awake body to read back (a motion
///   state's, or the game's write-back): a listener hears of each body as soon as its pose for the
///   step is final, while the body is still in the cache (IntegrationListener);
/// - after integrating it walks every body again to update its sleep timer and state, and once more
///   after the step to clear its forces; each body's own update reads and writes that body alone and
///   nothing between reads what they write, so both are done in the integration's walk, body by
///   body, when the step is the only one of its `stepSimulation` (a variable step) and no action or
///   tick callback runs between them.
/// What it relies on: a body gets its motion state before it is added, and its kinematic flag is
/// the one it was added with whenever the world steps (to switch it, take the body out and put it
/// back; debug builds check this every step).
class LeanDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void setIntegrationListener(IntegrationListener* listener) { listener_ = listener; }
    /// Tells the listener of every awake dynamic body, as a step would (for a pass that does not step).
    void ReportAwake();
    /// The kinematic bodies in the world that are awake.
    int awakeKinematicBodies() const;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void synchronizeMotionStates() override;
    /// Gravity goes into the forces in the next step's motion prediction, before anything reads them.
    void applyGravity() override { gravityDue_ = true; }
    int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                       btScalar fixedTimeStep = btScalar(1.) / btScalar(60.)) override;
    void clearForces() override;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;

private:
    void Added(btRigidBody* body);
    static void UpdateActivation(btRigidBody& body, btScalar timeStep);
    int motionStates_ = 0;                         ///< bodies in the world with a motion state
    btAlignedObjectArray<btRigidBody*> kinematic_; ///< bodies in the world added kinematic
    bool anyContinuous_ = false;                   ///< a body of this step asks for continuous collision
    bool gravityDue_ = false;
    IntegrationListener* listener_ = nullptr;
    bool variableStep_ = false;      ///< inside a `stepSimulation` of one step of its own length
    bool activationUpdated_ = false; ///< the integration's walk updated the sleep states of this step
    bool forcesCleared_ = false;     ///< the integration's walk cleared the forces of this step
};

} // namespace sinkhole::physics
