#pragma once
// World-space primitive shapes and the exact overlap test that decides trigger contacts.
#include <LinearMath/btTransform.h>

#include <cstdint>

namespace sinkhole::physics {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

/// A primitive placed in the world. Boxes use `halfExtents`; spheres `radius`; capsules `radius` and
/// `halfHeight` (half the length of the core segment, along `axis` of the basis).
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    int axis = 1;
    btTransform pose = btTransform::getIdentity();
    btVector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfHeight = 0.5f;
};

/// True when the two closed shapes share at least one point.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
/// The same with the shapes placed at the given poses (their own `pose` is not read).
bool ShapesOverlap(const WorldShape& a, const btTransform& poseA, const WorldShape& b,
                   const btTransform& poseB);

} // namespace sinkhole::physics
