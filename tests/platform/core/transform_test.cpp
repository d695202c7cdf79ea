#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace sinkhole;

namespace {
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Transform, EulerConventionTurnsForwardAsTheGameExpects) {
    // (euler, where +z goes)
    const std::pair<Vec3, Vec3> cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // a quarter turn about y faces +x
        {{0, -90, 0}, {-1, 0, 0}}, // the other way faces -x
        {{90, 0, 0}, {0, -1, 0}},  // pitching down by 90 faces down
        {{0, 0, 90}, {0, 0, 1}},   // roll leaves forward alone
    };
    for (auto& [euler, forward] : cases) ExpectVec(QuatFromEuler(euler) * kForward, forward);
    // z applies first, then x, then y: the right axis after roll 90 then yaw 90.
    ExpectVec(QuatFromEuler({0, 90, 90}) * kRight, {0, 1, 0});
}

TEST(Transform, EulerReadBackIsNormalisedToZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-30, 0, 0}, {0, -45, 0}, {350, 10, 200}, {80, 170, 5}};
    for (Vec3 e : cases) {
        const Vec3 back = EulerFromQuat(QuatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Another triple may come back, but it is the same rotation.
        const Quat a = QuatFromEuler(e), b = QuatFromEuler(back);
        EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f);
    }
    ExpectVec(EulerFromQuat(QuatFromEuler({-30, 0, 0})), {330, 0, 0}, 1e-3f);
}

TEST(Transform, ChildFollowsParentAndReparentingKeepsTheWorldPose) {
    test::TestWorld t;
    GameObject& parent = t.world.CreateObject("P");
    GameObject& child = t.world.CreateObject("C", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 2});
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale(Vec3(2));
    ExpectVec(child.transform().position(), {5, 0, 0});
    const uint64_t stamp = child.transform().changeStamp();
    parent.transform().SetPosition({1, 1, 0});
    EXPECT_NE(child.transform().changeStamp(), stamp) << "moving an ancestor changes the child's stamp";

    GameObject& other = t.world.CreateObject("O");
    other.transform().SetPosition({-3, 0, 0});
    const Vec3 before = child.transform().position();
    child.transform().SetParent(&other.transform());
    ExpectVec(child.transform().position(), before);
    ExpectVec(child.transform().lossyScale(), Vec3(2));
    child.transform().SetParent(nullptr);
    ExpectVec(child.transform().position(), before);
    EXPECT_EQ(t.world.roots().size(), 3u);
}

TEST(Transform, ReparentingUnderAnInactiveParentDeactivatesAndCycleIsRefused) {
    test::TestWorld t;
    GameObject& a = t.world.CreateObject("A");
    GameObject& b = t.world.CreateObject("B", &a.transform());
    GameObject& off = t.world.CreateObject("Off");
    off.SetActive(false);
    b.transform().SetParent(&off.transform());
    EXPECT_FALSE(b.activeInHierarchy());
    a.transform().SetParent(&a.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    off.transform().SetParent(&b.transform()); // b is off's child: refused
    EXPECT_EQ(off.transform().parent(), nullptr);
    EXPECT_TRUE(t.log->lines.size() >= 1);
}

TEST(Transform, ComponentLookupOnAncestorsAndDescendants) {
    test::TestWorld t;
    struct Marker : Component {};
    GameObject& root = t.world.CreateObject("Root");
    GameObject& mid = t.world.CreateObject("Mid", &root.transform());
    GameObject& leaf = t.world.CreateObject("Leaf", &mid.transform());
    auto& top = root.AddComponent<Marker>();
    auto& deep = leaf.AddComponent<Marker>();
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &deep);
    EXPECT_EQ(mid.GetComponentInParent<Marker>(), &top);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u) << "inactive ones where asked";
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(true), &deep);
}
