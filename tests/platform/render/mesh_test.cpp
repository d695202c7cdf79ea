/*
 * Builds meshes on the CPU and checks their geometry, with no window or GL context. Primitives are
 * compared with a table of expected bounds, while the composites and the pit are checked by the
 * properties a scene depends on: ground contact, shading and the direction of normals. The last
 * test covers MeshLibrary, which maps names to ids and pairs a mesh with a coarser variant.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/render/mesh_library.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {
// One expected primitive: the name given to BuildMesh and the bounds it must fill at scale 1.
struct MeshCase {
    const char* name;
    Vec3 min, max;
    bool convex; ///< normals point away from the centre of the bounds
};
// The documented sizes: scenes scale primitives by eye, so these are part of the contract.
const MeshCase kMeshes[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"torus", {-0.5f, -0.125f, -0.5f}, {0.5f, 0.125f, 0.5f}, false},
    {"plane", {-5, 0, -5}, {5, 0, 5}, false},
    {"disc", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
};
} // namespace

TEST(Mesh, PrimitivesHaveTheirDocumentedSizesSoundTrianglesAndOutwardNormals) {
    for (const MeshCase& c : kMeshes) {
        SCOPED_TRACE(c.name);
        MeshData m;
        ASSERT_TRUE(BuildMesh(c.name, m));
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        // Fatal on purpose: an index past the end of the vertices makes the other checks on this
        // mesh meaningless.
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m.boundsMin[a], c.min[a], 1e-4f);
            EXPECT_NEAR(m.boundsMax[a], c.max[a], 1e-4f);
        }
        const Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
        for (const Vertex& v : m.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            // A torus cannot pass this, because normals on the inner side of its ring point
            // towards the centre. The small negative limit only absorbs rounding.
            if (c.convex) {
                ASSERT_GE(glm::dot(v.normal, v.position - centre), -1e-4f);
            }
        }
    }
}

TEST(Mesh, CompositesStandOnTheGroundFacingForwardInSeveralShades) {
    for (const char* name : {"character", "car"}) {
        SCOPED_TRACE(name);
        MeshData m;
        ASSERT_TRUE(BuildMesh(name, m));
        EXPECT_NEAR(m.boundsMin.y, 0, 0.02f) << "feet or wheels on y = 0";
        EXPECT_GT(m.boundsMax.y, 0.7f);
        // Starting from the opposite ends of the range lets the first vertex set both values. A
        // mesh with a single shade ends with lo equal to hi and fails.
        float lo = 1, hi = 0;
        for (const Vertex& v : m.vertices) {
            lo = std::min(lo, v.shade);
            hi = std::max(hi, v.shade);
        }
        EXPECT_LT(lo, hi) << "one flat colour would hide the parts";
    }
    MeshData car;
    ASSERT_TRUE(BuildMesh("car", car));
    EXPECT_GT(car.boundsMax.z - car.boundsMin.z, car.boundsMax.x - car.boundsMin.x) << "longer along +z";
}

TEST(Mesh, ThePitWallFacesItsAxisAndDarkensTowardsTheFloor) {
    const MeshData pit = BuildPit(0.2f);
    EXPECT_NEAR(pit.boundsMin.y, -1, 1e-5f);
    EXPECT_NEAR(pit.boundsMax.y, 0, 1e-5f);
    for (const Vertex& v : pit.vertices) {
        const Vec2 radial(v.position.x, v.position.z);
        // The normal tells floor from wall: floor vertices point up, wall vertices point sideways
        // towards the axis.
        if (v.normal.y > 0.5f) {
            EXPECT_NEAR(v.position.y, -1, 1e-5f); // the floor faces up
            EXPECT_NEAR(v.shade, 0.2f, 1e-5f);
        } else {
            EXPECT_LT(glm::dot(Vec2(v.normal.x, v.normal.z), radial), 0) << "wall normals point inward";
            // Shade falls linearly from 1 at the rim to 0.2 at the floor. Halfway down, y = -0.5
            // gives 1 - 0.8 * 0.5 = 0.6.
            EXPECT_NEAR(v.shade, 1 + (0.2f - 1) * -v.position.y, 1e-5f);
        }
    }
}

TEST(Mesh, TheLibraryResolvesEachNameOnceAndDrawsUnknownNamesAsBoxes) {
    MeshLibrary lib;
    bool known = false;
    const int car = lib.Resolve("car", &known);
    EXPECT_TRUE(known);
    EXPECT_EQ(lib.Resolve("car"), car);
    // Taken before "box" is first asked for, so the equal count below also shows that the box was
    // already in the library.
    const int count = lib.count();
    EXPECT_EQ(lib.Resolve("crate-typo", &known), lib.Resolve("box"));
    EXPECT_FALSE(known);
    EXPECT_EQ(lib.count(), count) << "unknown names add nothing";
    EXPECT_NE(lib.pitId(), lib.discId());

    // Small items draw a coarser version of the same shape; a box has nothing to spare.
    const int sphere = lib.Resolve("sphere"), low = lib.lowDetail(sphere);
    ASSERT_NE(low, sphere);
    // The coarse sphere must have less than a third of the full one's indices, yet nearly the same
    // bounds, so that swapping them does not visibly change its size.
    EXPECT_LT(lib.mesh(low).indices.size() * 3, lib.mesh(sphere).indices.size());
    EXPECT_NEAR(glm::length(lib.mesh(low).boundsMax - lib.mesh(sphere).boundsMax), 0, 0.05f);
    EXPECT_EQ(lib.lowDetail(lib.Resolve("box")), lib.Resolve("box"));
    // A low-detail mesh is its own low-detail version, so asking twice does no harm.
    EXPECT_EQ(lib.lowDetail(low), low);
}
