// Parking distant sleepers must not change what the game sees: the same scene, loaded through the
// scene module, run with the saving on and off, gives the same trigger reports in the same order and
// the same poses, bit for bit. The scene has what the game has: a long ground, resting boxes, balls
// and compound enemies with sensing volumes, trigger volumes along the track, a kinematic hole moving
// along z that switches ground contacts off for whatever is over it, and game code that reaches
// resting bodies far ahead of the hole (a push, a teleport, a destroy, a disabled collider, a
// kinematic switch).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/scene/scene.h"
#include "source_paths.h"

namespace sinkhole::test {
namespace {

using Log = std::vector<std::string>;

/// Every trigger report of the world, in order, with its step.
struct Journal {
    std::vector<std::string> lines;
};

class ContactRecorder : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Record("enter", other); }
    void OnTriggerExit(Collider& other) override { Record("exit", other); }
    static void Reflect(TypeBuilder<ContactRecorder>& t) { t.Name("ContactRecorder"); }

private:
    void Record(const char* what, Collider& other) {
        const int64_t step = world().Get<Physics>().stats().steps;
        world().Get<Journal>().lines.push_back(std::to_string(step) + " " + gameObject().name() + " " + what +
                                               " " + other.gameObject().name());
    }
};

// Moves along +z each fixed step; contacts with the ground are off for solids over it.
class HoleDriver : public Component {
public:
    Ref<BoxCollider> ground;
    float speed = 1;
    void FixedUpdate() override {
        transform().SetPosition(transform().position() + Vec3(0, 0, speed * world().time.fixedDeltaTime));
    }
    void OnTriggerEnter(Collider& other) override { Switch(other, true); }
    void OnTriggerExit(Collider& other) override { Switch(other, false); }
    static void Reflect(TypeBuilder<HoleDriver>& t) {
        t.Name("HoleDriver").Field("ground", &HoleDriver::ground).Field("speed", &HoleDriver::speed);
    }

private:
    void Switch(Collider& other, bool ignore) {
        if (other.isTrigger() || !other.attachedRigidbody()) return;
        world().Get<Physics>().IgnoreCollision(*ground, other, ignore);
    }
};

// Game code touching a body at a given step.
class Poke : public Component {
public:
    enum Action { Push, Teleport, Destroy, DisableCollider, MakeKinematic };
    Ref<GameObject> target;
    int atStep = 0;
    int action = Push;
    void FixedUpdate() override {
        if (++steps_ != atStep) return;
        GameObject& o = *target;
        switch (action) {
        case Push:
            o.GetComponent<Rigidbody>()->AddForce(Vec3(0, 6, 2), ForceMode::Impulse);
            break;
        case Teleport:
            o.transform().SetPosition(o.transform().position() + Vec3(0, 2, 0));
            break;
        case Destroy:
            world().Destroy(o);
            break;
        case DisableCollider:
            o.GetComponent<Collider>()->SetEnabled(false);
            break;
        case MakeKinematic:
            o.GetComponent<Rigidbody>()->SetKinematic(true);
            break;
        }
    }
    static void Reflect(TypeBuilder<Poke>& t) {
        t.Name("Poke")
            .Field("target", &Poke::target)
            .Field("atStep", &Poke::atStep)
            .Field("action", &Poke::action);
    }

private:
    int steps_ = 0;
};

struct Outcome {
    std::vector<std::string> reports;
    std::vector<std::pair<std::string, Vec3>> positions;
    std::vector<std::pair<std::string, Quat>> rotations;
    int mostParked = 0;
    int swallowed = 0;
};

Outcome RunTrack(bool park, int steps) {
    TypeRegistry types;
    RegisterPhysicsTypes(types);
    types.Add<ContactRecorder>();
    types.Add<HoleDriver>();
    types.Add<Poke>();
    TestWorld tw;
    World& world = tw.world;
    world.time.targetFrameRate = 50; // one fixed step per frame
    PhysicsSettings settings;
    settings.gravity = Vec3(0, -49, 0);
    settings.parkDistantSleepers = park;
    Physics& physics = InstallPhysics(world, settings);
    world.Emplace<Journal>();
    auto opened = Content::Open(std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "physics" / "track", types);
    Outcome out;
    if (!opened) {
        ADD_FAILURE() << opened.error().front().Line();
        return out;
    }
    auto content = std::move(opened).value();
    world.SetSceneSource(&content->source());
    if (!world.LoadNow(0)) {
        ADD_FAILURE() << world.loadError().value_or("");
        return out;
    }
    for (int i = 0; i < steps; ++i) {
        world.HeadlessFrame();
        out.mostParked = std::max(out.mostParked, physics.stats().parkedBodies);
    }
    EXPECT_EQ(world.faultCount(), 0);
    out.reports = world.Get<Journal>().lines;
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>(true)) {
        const Transform& t = rb->transform();
        out.positions.emplace_back(rb->gameObject().name(), t.position());
        out.rotations.emplace_back(rb->gameObject().name(), t.rotation());
        out.swallowed += t.position().y < -3;
    }
    return out;
}

TEST(PhysicsParking, SameReportsAndPosesWithAndWithoutParking) {
    const int steps = 750; // the hole crosses every item and enemy
    const Outcome on = RunTrack(true, steps);
    const Outcome off = RunTrack(false, steps);
    // The run is worth comparing: most resting bodies were parked, the hole swallowed some.
    EXPECT_GT(on.mostParked, 150);
    EXPECT_EQ(off.mostParked, 0);
    EXPECT_GT(on.swallowed, 15);
    EXPECT_GT(on.reports.size(), 200u);

    ASSERT_EQ(on.reports.size(), off.reports.size());
    for (size_t i = 0; i < on.reports.size(); ++i)
        ASSERT_EQ(on.reports[i], off.reports[i]) << "report " << i;
    ASSERT_EQ(on.positions.size(), off.positions.size());
    for (size_t i = 0; i < on.positions.size(); ++i) {
        ASSERT_EQ(on.positions[i].first, off.positions[i].first);
        EXPECT_EQ(on.positions[i].second, off.positions[i].second) << on.positions[i].first;
        EXPECT_EQ(on.rotations[i].second, off.rotations[i].second) << on.rotations[i].first;
    }
}

// A volume taken off while a body rests parked in it: the body's kept contact goes with the volume,
// so waking the body gives no exit and the volume enters once more when it is back.
TEST(PhysicsParking, VolumeTakenOffOverAParkedBodyGivesNoExit) {
    PhysicsWorld w;
    w.Ground();
    auto& volume = w.Make("Volume", Vec3(0, 0.5f, 0), Kind::Static, true);
    auto& box = w.Make("Box", Vec3(0, 0.5f, 0), Kind::Dynamic);
    w.Steps(200);
    ASSERT_EQ(w.physics.stats().parkedBodies, 1);
    ASSERT_EQ(PhysicsWorld::Heard(box), Log{"enter:Volume"});
    volume.SetEnabled(false);
    w.Steps(1);
    box.gameObject().GetComponent<Rigidbody>()->WakeUp();
    w.Steps(2);
    EXPECT_EQ(PhysicsWorld::Heard(box), Log{"enter:Volume"});
    EXPECT_EQ(w.physics.stats().triggerContacts, 0);
    volume.SetEnabled(true);
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(box), (Log{"enter:Volume", "enter:Volume"}));
}

// A mover turning in place sweeps far from its origin: the resting body its end comes round to is
// back in Bullet's world in time to be pushed.
TEST(PhysicsParking, BarTurningInPlaceWakesWhatItsEndReaches) {
    PhysicsWorld w;
    w.Ground();
    auto& bar = w.Make("Bar", Vec3(0, 0.5f, 0), Kind::Kinematic);
    bar.SetSize(Vec3(10, 1, 1));
    auto& box = w.Make("Box", Vec3(0, 0.5f, 4), Kind::Dynamic);
    w.Steps(160);
    ASSERT_EQ(w.physics.stats().parkedBodies, 1); // asleep far from anything that moves
    for (int step = 1; step <= 80; ++step) {
        bar.transform().SetEulerAngles(Vec3(0, 2.0f * static_cast<float>(step), 0));
        w.Steps(1);
    }
    EXPECT_GT(glm::length(box.transform().position() - Vec3(0, 0.5f, 4)), 0.5f);
}

// A resting body kept in the world by an awake neighbour is parked once that neighbour has gone far
// away while still awake, or has come to rest beside it: the neighbour that kept it is asked first in
// later steps, and its answer must be taken afresh each time.
TEST(PhysicsParking, BodyKeptByAnAwakeNeighbourIsParkedOnceItLeavesOrRests) {
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "leaves" : "rests");
        PhysicsWorld w;
        w.Ground();
        auto& box = w.Make("Box", Vec3(0, 0.5f, 0), Kind::Dynamic);
        auto& mover = w.Make("Mover", Vec3(0, 0.5f, 2.5f), Kind::Kinematic);
        Transform& at = mover.transform();
        const auto wiggle = [&](int steps, float dx) {
            for (int i = 0; i < steps; ++i) {
                at.SetPosition(at.position() + Vec3(dx, 0, (i % 2 ? -0.01f : 0.01f)));
                w.Steps(1);
            }
        };
        wiggle(200, 0); // the box is asleep, but the mover a unit and a half away keeps it here
        ASSERT_TRUE(box.gameObject().GetComponent<Rigidbody>()->IsSleeping());
        ASSERT_EQ(w.physics.stats().parkedBodies, 0);
        if (leaves)
            wiggle(40, 1); // still awake, far away
        else
            w.Steps(5); // at rest beside it
        EXPECT_EQ(w.physics.stats().parkedBodies, 1);
    }
}

// Game code that wakes a parked body without moving its transform brings it back before the step.
struct Wake {
    const char* name;
    void (*wake)(Rigidbody& rb);
};

class PhysicsParkedWake : public ::testing::TestWithParam<Wake> {};

TEST_P(PhysicsParkedWake, BringsTheBodyBack) {
    PhysicsWorld w;
    w.Ground();
    auto& box = w.Make("Box", Vec3(0, 0.5f, 0), Kind::Dynamic);
    Rigidbody& rb = *box.gameObject().GetComponent<Rigidbody>();
    w.Steps(200); // asleep after 2 s, then parked
    ASSERT_EQ(w.physics.stats().parkedBodies, 1);
    GetParam().wake(rb);
    w.Steps(1);
    EXPECT_EQ(w.physics.stats().parkedBodies, 0);
    EXPECT_FALSE(rb.IsSleeping());
}

const Wake kWakes[] = {
    {"Velocity", [](Rigidbody& rb) { rb.SetVelocity(Vec3(0, 3, 0)); }},
    {"AngularVelocity", [](Rigidbody& rb) { rb.SetAngularVelocity(Vec3(0, 3, 0)); }},
    {"Force", [](Rigidbody& rb) { rb.AddForce(Vec3(0, 300, 0)); }},
    {"Torque", [](Rigidbody& rb) { rb.AddTorque(Vec3(0, 30, 0), ForceMode::Impulse); }},
    {"WakeUp", [](Rigidbody& rb) { rb.WakeUp(); }},
    {"Property", [](Rigidbody& rb) { rb.SetDrag(0.5f); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsParkedWake, ::testing::ValuesIn(kWakes),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace sinkhole::test
