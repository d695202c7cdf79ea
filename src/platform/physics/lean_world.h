#pragma once
// Bullet's dynamics world with savings that change no result. Private to the physics module.
#include <btBulletDynamicsCommon.h>

namespace sinkhole::physics {

/// Bullet's world, minus work whose outcome is never read:
/// - it damps and predicts the motion of every dynamic body each step, sleeping ones included,
///   although a sleeping body has no velocity and its predicted pose is never read before the step
///   that wakes it predicts it afresh: sleeping bodies are skipped there;
/// - it predicts every awake body's motion a second time to look for fast movers that need
///   continuous collision (predictive contacts), even when no body asks for it (a body asks by a
///   motion threshold above 0; none of ours does): without such a body only the hit fractions are
///   reset, which is all that step leaves behind.
class LeanDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
};

} // namespace sinkhole::physics
