#include "platform/physics/shape_overlap.h"

#include <gtest/gtest.h>

namespace sinkhole::physics {
namespace {

WorldShape Box(btVector3 at, btVector3 half, float yawDegrees = 0) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.halfExtents = half;
    s.pose = btTransform(btQuaternion(btVector3(0, 1, 0), yawDegrees * SIMD_PI / 180), at);
    return s;
}
WorldShape Sphere(btVector3 at, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.radius = r;
    s.pose.setOrigin(at);
    return s;
}
WorldShape Capsule(btVector3 at, float r, float halfHeight, int axis) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.radius = r;
    s.halfHeight = halfHeight;
    s.axis = axis;
    s.pose.setOrigin(at);
    return s;
}

// The broadphase boxes of every row overlap; only the exact test tells them apart.
TEST(Trigger, ExactShapeTestSeparatesWhatTheBoxesCannot) {
    const btVector3 one(0.5f, 0.5f, 0.5f);
    struct Case {
        const char* what;
        WorldShape a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"boxes face to face", Box({0, 0, 0}, one), Box({0.99f, 0, 0}, one), true},
        {"boxes apart", Box({0, 0, 0}, one), Box({1.01f, 0, 0}, one), false},
        {"turned box corner misses", Box({0, 0, 0}, one, 45), Box({1.2f, 0, 1.2f}, one, 45), false},
        {"turned box corner reaches", Box({0, 0, 0}, one, 45), Box({1.15f, 0, 0}, one), true},
        {"sphere beside a box corner", Sphere({0.85f, 0.85f, 0}, 0.45f), Box({0, 0, 0}, one), false},
        {"sphere on a box face", Sphere({0.9f, 0, 0}, 0.45f), Box({0, 0, 0}, one), true},
        {"spheres just apart", Sphere({0, 0, 0}, 0.5f), Sphere({1.01f, 0, 0}, 0.5f), false},
        {"capsule end reaches a sphere", Capsule({0, 0, 0}, 0.25f, 1, 1), Sphere({0, 1.7f, 0}, 0.5f), true},
        {"capsule side misses a sphere", Capsule({0, 0, 0}, 0.25f, 1, 1), Sphere({0.8f, 1.3f, 0}, 0.5f),
         false},
        {"crossed capsules", Capsule({0, 0, 0}, 0.2f, 1, 0), Capsule({0, 0.35f, 0}, 0.2f, 1, 2), true},
        {"capsule over a box corner", Capsule({0.7f, 0.7f, 0}, 0.2f, 1, 2), Box({0, 0, 0}, one), false},
        {"capsule across a box edge", Capsule({0.6f, 0.6f, 0}, 0.2f, 1, 2), Box({0, 0, 0}, one), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

// Turned shapes reach out of the box of their unturned size: the bounds that settle far pairs
// before the exact test must follow the turn (the right axis of the basis, not its transpose).
TEST(Trigger, ExactShapeTestFindsTurnedShapesBeyondTheirUnturnedBounds) {
    const btVector3 one(0.5f, 0.5f, 0.5f);
    // A box turned about two axes, so that its basis is not symmetric.
    WorldShape tilted = Box({0, 0, 0}, {1.0f, 0.1f, 0.1f});
    tilted.pose.setRotation(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4) *
                            btQuaternion(btVector3(0, 1, 0), SIMD_PI / 6));
    const btVector3 longAxis = tilted.pose.getBasis().getColumn(0);
    WorldShape lying = Capsule({0, 0, 0}, 0.2f, 1, 1);
    lying.pose.setRotation(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 2)); // its core along x
    struct Case {
        const char* what;
        WorldShape a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"sphere at the tilted box's far end", tilted, Sphere(longAxis * 1.1f, 0.15f), true},
        {"sphere past the tilted box's far end", tilted, Sphere(longAxis * 1.3f, 0.15f), false},
        {"sphere at a lying capsule's end", lying, Sphere({1.5f, 0, 0}, 0.35f), true},
        {"sphere past a lying capsule's end", lying, Sphere({1.6f, 0, 0}, 0.35f), false},
        {"box at a lying capsule's end", lying, Box({1.6f, 0, 0}, one), true},
        {"sphere above a lying capsule", lying, Sphere({0, 0.5f, 0}, 0.25f), false},
        // A long box reaching into a volume with one end, its middle outside.
        {"leg reaching into a volume", Box({0, 0.7f, 0}, {0.09f, 0.4f, 0.09f}), Box({0, 0, 0}, one), true},
        {"leg a hair short of a volume", Box({0, 0.9002f, 0}, {0.09f, 0.4f, 0.09f}), Box({0, 0, 0}, one),
         false},
        {"leg end a hair short of a sphere", Box({0, 0.9002f, 0}, {0.09f, 0.4f, 0.09f}),
         Sphere({0, 0, 0}, 0.5f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

} // namespace
} // namespace sinkhole::physics
