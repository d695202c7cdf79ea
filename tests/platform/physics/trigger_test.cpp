#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sinkhole::test {
namespace {

using Log = std::vector<std::string>;

struct PairCase {
    const char* what;
    Kind volumeKind;
    Kind otherKind;
    bool otherIsTrigger;
    bool moveVolume; ///< else the other one moves
    bool reported;
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

// The volume sits at the origin, the other collider comes in and goes out again.
TEST_P(TriggerPairs, EnterAndExitReachBothSides) {
    const PairCase& c = GetParam();
    PhysicsWorld w(Vec3(0));
    auto& volume = w.Make("Volume", Vec3(0), c.volumeKind, true);
    auto& other = w.Make("Other", Vec3(5, 0, 0), c.otherKind, c.otherIsTrigger);
    Transform& mover = c.moveVolume ? volume.transform() : other.transform();
    const Vec3 away = mover.position();
    w.Steps(1);
    mover.SetPosition(c.moveVolume ? Vec3(4.2f, 0, 0) : Vec3(0.8f, 0, 0));
    w.Steps(1);
    const Log enter1 = PhysicsWorld::Heard(volume), enter2 = PhysicsWorld::Heard(other);
    w.Steps(3); // staying inside reports nothing more
    mover.SetPosition(away);
    w.Steps(1); // the exit comes on the first step apart
    if (!c.reported) {
        EXPECT_TRUE(PhysicsWorld::Heard(volume).empty());
        EXPECT_TRUE(PhysicsWorld::Heard(other).empty());
        return;
    }
    EXPECT_EQ(enter1, Log{"enter:Other"});
    EXPECT_EQ(enter2, Log{"enter:Volume"});
    EXPECT_EQ(PhysicsWorld::Heard(volume), (Log{"enter:Other", "exit:Other"}));
    EXPECT_EQ(PhysicsWorld::Heard(other), (Log{"enter:Volume", "exit:Volume"}));
}

INSTANTIATE_TEST_SUITE_P(
    Trigger, TriggerPairs,
    ::testing::Values(
        // the moving side leads in each row
        PairCase{"static trigger vs kinematic body", Kind::Static, Kind::Kinematic, false, false, true},
        PairCase{"kinematic trigger vs dynamic body", Kind::Kinematic, Kind::Dynamic, false, true, true},
        PairCase{"dynamic trigger vs dynamic body", Kind::Dynamic, Kind::Dynamic, false, false, true},
        PairCase{"kinematic trigger vs kinematic trigger", Kind::Kinematic, Kind::Kinematic, true, true,
                 true},
        PairCase{"static trigger vs static collider: nothing", Kind::Static, Kind::Static, false, false,
                 false},
        PairCase{"static trigger vs static trigger: nothing", Kind::Static, Kind::Static, true, false,
                 false}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

struct LeaveCase {
    const char* what;
    void (*leave)(World&, Collider&);
    void (*back)(Collider&); ///< null where it cannot come back
};

class TriggerLeaving : public ::testing::TestWithParam<LeaveCase> {};

// A collider that leaves the simulation inside a volume gets no exit; back inside, it enters again.
TEST_P(TriggerLeaving, NoExitWhenTheColliderLeavesTheSimulation) {
    const LeaveCase& c = GetParam();
    PhysicsWorld w(Vec3(0));
    auto& volume = w.Make("Volume", Vec3(0), Kind::Static, true);
    auto& other = w.Make("Other", Vec3(0.5f, 0, 0), Kind::Kinematic);
    w.Steps(1);
    ASSERT_EQ(PhysicsWorld::Heard(volume), Log{"enter:Other"});
    c.leave(w.world, other);
    w.Steps(3);
    EXPECT_EQ(PhysicsWorld::Heard(volume), Log{"enter:Other"});
    if (!c.back) return;
    c.back(other);
    EXPECT_EQ(PhysicsWorld::Heard(volume), Log{"enter:Other"}); // not before the next step
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(volume), (Log{"enter:Other", "enter:Other"}));
    EXPECT_EQ(PhysicsWorld::Heard(other), (Log{"enter:Volume", "enter:Volume"}));
}

INSTANTIATE_TEST_SUITE_P(
    Trigger, TriggerLeaving,
    ::testing::Values(
        LeaveCase{"collider disabled", [](World&, Collider& c) { c.SetEnabled(false); },
                  [](Collider& c) { c.SetEnabled(true); }},
        LeaveCase{"object deactivated", [](World&, Collider& c) { c.gameObject().SetActive(false); },
                  [](Collider& c) { c.gameObject().SetActive(true); }},
        LeaveCase{"object destroyed", [](World& w, Collider& c) { w.Destroy(c.gameObject()); }, nullptr},
        LeaveCase{"collider destroyed", [](World& w, Collider& c) { w.Destroy(c); }, nullptr}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// Off and on again between two steps: it left without an exit and enters again on the next step,
// though it comes back under the same pair of colliders.
TEST(Trigger, ColliderDisabledAndEnabledBetweenStepsEntersAgain) {
    PhysicsWorld w(Vec3(0));
    auto& volume = w.Make("Volume", Vec3(0), Kind::Static, true);
    auto& other = w.Make("Other", Vec3(0.5f, 0, 0), Kind::Kinematic);
    w.Steps(2);
    other.SetEnabled(false);
    other.SetEnabled(true);
    w.Steps(2);
    EXPECT_EQ(PhysicsWorld::Heard(volume), (Log{"enter:Other", "enter:Other"}));
    other.transform().SetPosition(Vec3(5, 0, 0));
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(volume), (Log{"enter:Other", "enter:Other", "exit:Other"}));
}

// Disables a collider the first time its object hears an enter.
class DisableOnEnter : public Component {
public:
    Collider* target = nullptr;
    void OnTriggerEnter(Collider&) override {
        if (target && target->enabled()) target->SetEnabled(false);
    }
};

TEST(Trigger, ColliderDisabledInItsOwnEnterDropsTheRestOfTheStep) {
    PhysicsWorld w(Vec3(0));
    auto& first = w.Make("First", Vec3(-0.6f, 0, 0), Kind::Static, true);
    auto& second = w.Make("Second", Vec3(0.6f, 0, 0), Kind::Static, true);
    auto& visitor = w.Make("Visitor", Vec3(0, 10, 0), Kind::Kinematic);
    visitor.gameObject().AddComponent<DisableOnEnter>().target = &visitor;
    w.Steps(1);
    visitor.transform().SetPosition(Vec3(0)); // touches both volumes at once
    w.Steps(1);
    // The pair with First comes first (creation order); the visitor disables itself on hearing it,
    // so First has already heard, Second never does.
    EXPECT_EQ(PhysicsWorld::Heard(visitor), Log{"enter:First"});
    EXPECT_EQ(PhysicsWorld::Heard(first), Log{"enter:Visitor"});
    EXPECT_TRUE(PhysicsWorld::Heard(second).empty());
    w.Steps(3);
    EXPECT_EQ(PhysicsWorld::Heard(first), Log{"enter:Visitor"}); // and no exit
    EXPECT_EQ(w.log->Count("fault"), 0u);
}

// Colliders on a body's descendants belong to it: the collider's object and the body's object hear.
TEST(Trigger, CompoundBodyReportsToColliderAndBodyObjects) {
    PhysicsWorld w(Vec3(0));
    auto& zone = w.Make("Zone", Vec3(0), Kind::Static, true);
    GameObject& body = w.world.CreateObject("Body");
    body.transform().SetPosition(Vec3(0, 10, 0));
    body.AddComponent<Rigidbody>().SetKinematic(true);
    auto& bodyLog = body.AddComponent<TriggerLog>();
    bodyLog.SetEnabled(false); // reports reach disabled components too
    auto& partA = w.Make("PartA", Vec3(-0.3f, 10, 0), Kind::Static, false, &body.transform());
    auto& partB = w.Make("PartB", Vec3(0.3f, 10, 0), Kind::Static, false, &body.transform());
    w.Steps(1);
    EXPECT_EQ(partA.attachedRigidbody(), body.GetComponent<Rigidbody>());
    body.transform().SetPosition(Vec3(0)); // the parent moves; the kinematic body follows
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(zone), (Log{"enter:PartA", "enter:PartB"}));
    EXPECT_EQ(PhysicsWorld::Heard(partA), Log{"enter:Zone"});
    EXPECT_EQ(PhysicsWorld::Heard(partB), Log{"enter:Zone"});
    EXPECT_EQ(bodyLog.heard, (Log{"enter:Zone", "enter:Zone"}));
    partB.transform().SetLocalPosition(Vec3(0, 5, 0)); // one part moves out within the body
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(zone), (Log{"enter:PartA", "enter:PartB", "exit:PartB"}));
}

// An animated figure: a kinematic body whose volume holds kinematic limbs below it. The figure does
// not hear itself; a limb made dynamic (a ragdoll) and a kinematic body that is not below it do.
TEST(Trigger, KinematicFigureDoesNotHearItsOwnKinematicLimbs) {
    PhysicsWorld w(Vec3(0));
    auto& volume = w.Make("Figure", Vec3(0), Kind::Kinematic, true);
    auto& leg = w.Make("Leg", Vec3(0.2f, 0, 0), Kind::Kinematic, false, &volume.transform());
    auto& arm = w.Make("Arm", Vec3(-0.2f, 0, 0), Kind::Kinematic, false, &volume.transform());
    auto& passer = w.Make("Passer", Vec3(0, 0.3f, 0), Kind::Kinematic);
    w.Steps(2);
    EXPECT_EQ(PhysicsWorld::Heard(volume), Log{"enter:Passer"});
    EXPECT_TRUE(PhysicsWorld::Heard(leg).empty());
    EXPECT_EQ(PhysicsWorld::Heard(passer), Log{"enter:Figure"});
    arm.attachedRigidbody()->SetKinematic(false);
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(volume), (Log{"enter:Passer", "enter:Arm"}));
    EXPECT_EQ(PhysicsWorld::Heard(arm), Log{"enter:Figure"});
}

} // namespace
} // namespace sinkhole::test
