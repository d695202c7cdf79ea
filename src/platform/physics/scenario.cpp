/*
 * Works out where grounds, items, triggers and hole go from the layout's numbers alone, then
 * builds that plan from game objects and components. `PlanScenario` and `HolePosition` keep no
 * state, so equal layouts give equal plans. `BuildScenario` ties the hole to the first ground;
 * from then on `MoveHole` moves it before each step, and its trigger events turn that ground's
 * contacts off and on.
 */
#include "platform/physics/scenario.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace sinkhole::physics {
namespace {

// Switches ground contacts off for whatever comes over the hole and on again when it leaves.
class HoleMouth : public Component {
public:
    Physics* physics = nullptr;
    Collider* ground = nullptr;
    void OnTriggerEnter(Collider& other) override { Switch(other, true); }
    void OnTriggerExit(Collider& other) override { Switch(other, false); }

private:
    void Switch(Collider& other, bool ignore) {
        if (other.isTrigger() || !other.attachedRigidbody()) return;
        physics->IgnoreCollision(*ground, other, ignore);
    }
};

} // namespace

ScenarioPlan PlanScenario(const ScenarioLayout& layout) {
    constexpr int kPerRow = 16;
    constexpr float kSpacing = 1.2f;
    constexpr float kFirstRow = 2;     // z of the first row; the last keeps as far from the far end
    constexpr float kLaneSpacing = 24; // the ground's width and a gap
    ScenarioPlan plan;
    const float length = 2 * plan.groundHalfExtents.z;
    // 396 / 1.2 gives 330 gaps, so 331 rows with the last at z = 398, and 5296 items to a lane.
    // The small addend keeps a quotient just under 330 from losing a row.
    const int rowsPerLane = int(std::floor((length - 2 * kFirstRow) / kSpacing + 1e-3f)) + 1;
    const int perLane = kPerRow * rowsPerLane;
    // Rounds up: 5296 bodies fit one lane and 5297 need two. With no bodies there is still one
    // lane, as the hole needs a ground.
    const int lanes = std::max(1, (layout.bodies + perLane - 1) / perLane);
    for (int lane = 0; lane < lanes; ++lane)
        plan.groundCenters.push_back(Vec3(kLaneSpacing * float(lane), -0.5f, length / 2));
    plan.items.reserve(layout.bodies);
    for (int i = 0; i < layout.bodies; ++i) {
        // Item 17 is a sphere in column 1 of row 1, at x = -7.8 and z = 3.2. Its height of 0.5
        // rests it on the ground's top at y = 0.
        const int lane = i / perLane, inLane = i % perLane;
        ScenarioItem item;
        item.sphere = i % 2 == 1;
        item.position = Vec3(kLaneSpacing * float(lane) - 9.0f + kSpacing * float(inLane % kPerRow), 0.5f,
                             kFirstRow + kSpacing * float(inLane / kPerRow));
        plan.items.push_back(item);
    }
    plan.triggers.reserve(layout.triggers);
    const float spacing = layout.triggers > 0 ? 396.0f / float(layout.triggers) : 0;
    for (int j = 0; j < layout.triggers; ++j) {
        ScenarioItem t;
        // Steps of 7 modulo 17 visit all 17 places from x = -8 to 8 before repeating: -8, -1, 6,
        // -4 and so on.
        t.position = Vec3(-8.0f + float((j * 7) % 17), 1.0f, 2.0f + spacing * float(j));
        t.halfExtents = Vec3(1.5f, 1.0f, 0.75f);
        plan.triggers.push_back(t);
    }
    // In line with column 8 (-9 + 8 * 1.2); reaching 1.25 to each side, the mouth covers the
    // centres of columns 7 to 9.
    plan.holeStart = Vec3(0.6f, 0, 0);
    return plan;
}

// Computed from the total time, so no rounding error builds up over the steps.
Vec3 HolePosition(const ScenarioPlan& plan, const ScenarioLayout& layout, double seconds) {
    return plan.holeStart + Vec3(0, 0, float(seconds * layout.holeSpeed));
}

void Scenario::MoveHole(double seconds) const {
    hole->transform().SetPosition(HolePosition(plan, layout, seconds));
}

Scenario BuildScenario(World& world, const ScenarioLayout& layout) {
    Scenario s;
    s.layout = layout;
    s.plan = PlanScenario(layout);
    s.physics = &world.Get<Physics>();
    s.physics->SetGravity(Vec3(0, layout.gravity, 0));

    for (const Vec3& center : s.plan.groundCenters) {
        GameObject& ground = world.CreateObject("Ground");
        ground.transform().SetPosition(center);
        auto& box = ground.AddComponent<BoxCollider>();
        box.SetSize(s.plan.groundHalfExtents * 2.0f);
        if (!s.ground) s.ground = &box;
    }

    s.bodies.reserve(s.plan.items.size());
    for (const ScenarioItem& item : s.plan.items) {
        GameObject& o = world.CreateObject(item.sphere ? "Ball" : "Crate");
        o.transform().SetPosition(item.position);
        if (item.sphere)
            o.AddComponent<SphereCollider>().SetRadius(item.radius);
        else
            o.AddComponent<BoxCollider>().SetSize(item.halfExtents * 2.0f);
        s.bodies.push_back(&o.AddComponent<Rigidbody>());
    }
    for (const ScenarioItem& t : s.plan.triggers) {
        GameObject& o = world.CreateObject("Volume");
        o.transform().SetPosition(t.position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(t.halfExtents * 2.0f);
        box.SetTrigger(true);
    }
    GameObject& hole = world.CreateObject("Hole");
    hole.transform().SetPosition(s.plan.holeStart);
    auto& mouth = hole.AddComponent<BoxCollider>();
    mouth.SetSize(s.plan.holeHalfExtents * 2.0f);
    mouth.SetTrigger(true);
    hole.AddComponent<Rigidbody>().SetKinematic(true);
    auto& driver = hole.AddComponent<HoleMouth>();
    // `HoleMouth` uses both pointers without a null check, so they must be set before a step can
    // raise a trigger event.
    driver.physics = s.physics;
    driver.ground = s.ground;
    s.hole = &hole;
    return s;
}

} // namespace sinkhole::physics
