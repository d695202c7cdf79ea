#include <gtest/gtest.h>

#include <cstring>

#include "support/test_world.h"

using namespace sinkhole;

namespace {
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

/// A chain three deep, and another root to move things under.
struct Chain {
    test::TestWorld t;
    GameObject& root = t.world.CreateObject("Root");
    GameObject& mid = t.world.CreateObject("Mid", &root.transform());
    GameObject& leaf = t.world.CreateObject("Leaf", &mid.transform());
    GameObject& other = t.world.CreateObject("Other");
};
} // namespace

TEST(Transform, EulerConventionTurnsForwardAsTheGameExpects) {
    // (euler, where +z goes)
    const std::pair<Vec3, Vec3> cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // a quarter turn about y faces +x
        {{0, -90, 0}, {-1, 0, 0}}, // the other way faces -x
        {{90, 0, 0}, {0, -1, 0}},  // pitching down by 90 faces down
        {{0, 0, 90}, {0, 0, 1}},   // roll leaves forward alone
    };
    for (auto& [euler, forward] : cases)
        ExpectVec(QuatFromEuler(euler) * kForward, forward);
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

// The physics follows the transforms it watches through the world's list of written ones: every
// write must be listed, also one to a pose nobody has read since the last write, and one that comes
// through an ancestor, each transform once until the list is taken.
TEST(TransformWatch, WritesToWatchedTransformsAreListedOnceUntilTaken) {
    Chain chain;
    auto& [t, root, mid, leaf, other] = chain;
    leaf.transform().Watch();
    other.transform().Watch();
    std::vector<Transform*> listed;
    t.world.TakeWrittenTransforms(listed);
    EXPECT_TRUE(listed.empty());

    root.transform().SetPosition(Vec3(1, 0, 0)); // through two ancestors
    leaf.transform().SetLocalPosition(Vec3(0, 1, 0));
    other.transform().SetLocalScale(Vec3(2));
    other.transform().SetLocalScale(Vec3(3)); // unread since the last write: the stamp stays
    t.world.TakeWrittenTransforms(listed);
    EXPECT_EQ(listed, (std::vector<Transform*>{&leaf.transform(), &other.transform()}));
    t.world.TakeWrittenTransforms(listed);
    EXPECT_TRUE(listed.empty());

    mid.transform().SetLocalRotation(QuatFromEuler(Vec3(0, 30, 0))); // still unread, listed again
    t.world.TakeWrittenTransforms(listed);
    EXPECT_EQ(listed, std::vector<Transform*>{&leaf.transform()});

    // Moved under another parent, it is followed through the new ancestors only.
    leaf.transform().SetParent(&other.transform());
    t.world.TakeWrittenTransforms(listed);
    root.transform().SetPosition(Vec3(2, 0, 0));
    t.world.TakeWrittenTransforms(listed);
    EXPECT_TRUE(listed.empty());
    other.transform().SetPosition(Vec3(0, 0, 1));
    t.world.TakeWrittenTransforms(listed);
    EXPECT_EQ(listed, (std::vector<Transform*>{&other.transform(), &leaf.transform()}));

    // Unwatched it is no longer listed; a listed transform that is destroyed leaves the list.
    other.transform().Unwatch();
    leaf.transform().Unwatch();
    other.transform().SetPosition(Vec3(0, 0, 2));
    GameObject& gone = t.world.CreateObject("Gone");
    gone.transform().Watch();
    gone.transform().SetPosition(Vec3(5, 0, 0));
    t.world.Destroy(gone);
    t.Frames(1);
    t.world.TakeWrittenTransforms(listed);
    EXPECT_TRUE(listed.empty());
}

TEST(TransformWatch, WorldPoseIsThePositionAndRotationBitForBit) {
    test::TestWorld t;
    GameObject& a = t.world.CreateObject("A");
    GameObject& b = t.world.CreateObject("B", &a.transform());
    GameObject& c = t.world.CreateObject("C", &b.transform());
    a.transform().SetPosition(Vec3(1.1f, -2.3f, 0.7f));
    a.transform().SetEulerAngles(Vec3(13, 47, -5));
    a.transform().SetLocalScale(Vec3(1.3f, 0.6f, 2.2f));
    b.transform().SetLocalPosition(Vec3(0.31f, 1.7f, -0.9f));
    b.transform().SetLocalEulerAngles(Vec3(-71, 3, 29));
    c.transform().SetLocalPosition(Vec3(-0.45f, 0.12f, 3.3f));
    c.transform().SetLocalEulerAngles(Vec3(5, -88, 17));
    for (const GameObject* o : {&a, &b, &c}) {
        Vec3 p;
        Quat q;
        o->transform().WorldPose(p, q); // the transform is dirty: computed without its own matrix
        const Vec3 position = o->transform().position();
        const Quat rotation = o->transform().rotation();
        EXPECT_EQ(std::memcmp(&p, &position, sizeof p), 0) << o->name();
        EXPECT_EQ(std::memcmp(&q, &rotation, sizeof q), 0) << o->name();
        o->transform().WorldPose(p, q); // and clean
        EXPECT_EQ(std::memcmp(&p, &position, sizeof p), 0) << o->name();
    }
}

// The inverse is kept between changes: it must follow every way the world pose can change (the
// transform itself, its parent, a grandparent, a new parent), and equal a fresh inverse to the bit.
TEST(Transform, WorldToLocalFollowsEveryChangeOfTheWorldPose) {
    Chain chain;
    auto& [t, a, b, c, other] = chain;
    other.transform().SetPosition({4, -1, 2});
    other.transform().SetEulerAngles({0, 30, 10});
    Transform& bt = b.transform();
    const auto expectFresh = [&](const char* after) {
        const Mat4 kept = bt.worldToLocal();
        const Mat4 fresh = glm::inverse(bt.localToWorld());
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << after;
        // A child placed in world space under it lands where it was asked to.
        c.transform().SetPosition({0.5f, 2, -3});
        ExpectVec(c.transform().position(), {0.5f, 2, -3});
    };
    expectFresh("at the start");
    bt.SetLocalPosition({1, 2, 3});
    expectFresh("its own move");
    a.transform().SetEulerAngles({20, 40, 0});
    expectFresh("its parent's turn");
    a.transform().SetLocalScale({2, 1, 0.5f});
    bt.SetLocalRotation(QuatFromEuler({0, 0, 15})); // while already dirty from its parent
    expectFresh("two changes before a read");
    bt.SetParent(&other.transform());
    expectFresh("a new parent");
    other.transform().SetPosition({-2, 0, 7});
    expectFresh("the new parent's move");
}
