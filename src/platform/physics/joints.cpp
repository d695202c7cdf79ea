// Ragdoll joints: made when both bodies are in the simulation, removed when either leaves.
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/simulation.h"

namespace sinkhole::physics {
namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;

// A frame at `anchor` whose column `column` is `axis`.
btTransform FrameAlong(const btVector3& anchor, btVector3 axis, int column) {
    // An axis of almost no length cannot be normalized, so x stands in for it.
    if (axis.length2() < 1e-12f) axis = btVector3(1, 0, 0);
    axis.normalize();
    btVector3 u, v;
    btPlaneSpace1(axis, u, v);
    btMatrix3x3 basis;
    btVector3 cols[3];
    cols[column] = axis;
    // Filling the columns cyclically keeps the basis right-handed wherever the axis goes. For
    // column 2, u lands in 0 and v in 1.
    cols[(column + 1) % 3] = u;
    cols[(column + 2) % 3] = v;
    // setValue takes its numbers row by row, so the columns are spread across the rows.
    basis.setValue(cols[0].x(), cols[1].x(), cols[2].x(), cols[0].y(), cols[1].y(), cols[2].y(), cols[0].z(),
                   cols[1].z(), cols[2].z());
    return btTransform(basis, anchor);
}

} // namespace

// Drops constraints that lost their joint or a body, tries to make the missing ones, then erases
// dead joints. It reads the `dead` flags of the body states, so it must run before dead bodies are
// freed.
void Simulation::UpdateJoints() {
    for (auto& j : joints_) {
        const bool gone = j->dead || !j->a || !j->b || j->a->dead || j->b->dead;
        if (j->constraint && gone) {
            // The world holds a plain pointer to the constraint, so it has to be taken out before
            // it is destroyed.
            dynamics_->removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->a = j->b = nullptr;
        }
        if (!j->dead && !j->constraint) CreateConstraint(*j);
    }
    std::erase_if(joints_, [](const std::unique_ptr<JointState>& j) { return j->dead; });
}

void Simulation::CreateConstraint(JointState& j) {
    Joint& joint = *j.joint;
    auto* own = joint.gameObject().GetComponent<Rigidbody>();
    Rigidbody* other = joint.connectedBody.get();
    // Returning without a constraint is no failure: UpdateJoints tries again on its next call.
    if (!own || !other || own == other || !own->state_ || !other->state_) return;
    BodyState* a = own->state_;
    BodyState* b = other->state_;
    // Parked bodies are outside Bullet's world, and a constraint needs both of its bodies inside.
    for (BodyState* x : {a, b})
        if (x->parked) Unpark(*x);
    if (!a->sim.inWorld || !b->sim.inWorld) return;
    const Vec3 scale = joint.transform().lossyScale();
    // Bullet poses carry no scale, so it goes into the anchor: (0, 1, 0) at scale 2 becomes (0, 2,
    // 0).
    const btVector3 anchor = ToBt(joint.anchor * scale);
    const btVector3 axis = ToBt(joint.axis);
    const btTransform poseA = a->body->getWorldTransform();
    const btTransform poseB = b->body->getWorldTransform();
    std::unique_ptr<btTypedConstraint> c;
    if (dynamic_cast<PointJoint*>(&joint)) {
        // A's anchor is carried to world space and into B's, so the joint starts with no error to
        // correct.
        const btVector3 pivotB = poseB.inverse() * (poseA * anchor);
        c = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, anchor, pivotB);
    } else if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
        const btTransform frameA = FrameAlong(anchor, axis, 2); // Bullet hinges turn about the frame's z
        // Both frames coincide in the pose the bodies have now, so the limits are measured from
        // that pose.
        const btTransform frameB = poseB.inverse() * poseA * frameA;
        auto h = std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB);
        // Equal limits mean no limit is set.
        if (hinge->lowerLimit != hinge->upperLimit)
            h->setLimit(hinge->lowerLimit * kRadians, hinge->upperLimit * kRadians);
        c = std::move(h);
    } else if (auto* cone = dynamic_cast<ConeTwistJoint*>(&joint)) {
        const btTransform frameA = FrameAlong(anchor, axis, 0); // the twist axis is the frame's x
        const btTransform frameB = poseB.inverse() * poseA * frameA;
        auto ct = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
        ct->setLimit(cone->swingLimit1 * kRadians, cone->swingLimit2 * kRadians, cone->twistLimit * kRadians,
                     1.0f, 0.9f);
        c = std::move(ct);
    } else {
        return;
    }
    // `true` turns off collisions between the two linked bodies.
    dynamics_->addConstraint(c.get(), true);
    j.a = a;
    j.b = b;
    // Moving the pointer leaves the constraint where it is, so the world's pointer stays valid.
    j.constraint = std::move(c);
}

} // namespace sinkhole::physics
