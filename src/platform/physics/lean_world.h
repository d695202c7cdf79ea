#pragma once
// Bullet's dynamics world with one saving that changes no result. Private to the physics module.
#include <btBulletDynamicsCommon.h>

namespace sinkhole::physics {

/// Bullet damps and predicts the motion of every dynamic body each step, sleeping ones included,
/// although a sleeping body has no velocity and its predicted pose is never read before the step
/// that wakes it predicts it afresh. This world skips sleeping bodies there.
class LeanDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

} // namespace sinkhole::physics
