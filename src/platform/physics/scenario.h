#pragma once
/// The game's typical physics scene, for the benchmark, the tests and the debug overlay: a ground of
/// 20 x 1 x 400, N boxes and spheres resting on it in rows, M trigger volumes along the track, and a
/// hole: a kinematic trigger moving along the track that makes the ground ignore every body over it
/// (restored when the body leaves it). Items that do not fit on one ground go on further grounds of
/// the same size beside it (lanes), without triggers or hole: a longer ground would keep its spheres
/// bouncing, and the track's own scene stays the same for every N. Built through our layer (`BuildScenario`)
/// or on raw Bullet
/// (`RawScenario`, in raw_scene.h) from the same `ScenarioLayout`.
#include <vector>

#include "platform/physics/physics.h"

namespace sinkhole::physics {

struct ScenarioLayout {
    int bodies = 1000;   ///< N: boxes (even indices) and spheres (odd), 16 to a row
    int triggers = 200;  ///< M: static trigger boxes spread along the track
    bool awake = false;  ///< keep every body awake (else they fall asleep once at rest)
    float holeSpeed = 2; ///< units per second along +z
    float gravity = -49; ///< the game's gravity
};

struct ScenarioItem {
    bool sphere = false;
    Vec3 position{0};
    Vec3 halfExtents{0.5f}; ///< boxes
    float radius = 0.5f;    ///< spheres
};

/// Where everything goes; both builders read it.
struct ScenarioPlan {
    std::vector<Vec3> groundCenters; ///< one ground per lane; the first carries the track
    Vec3 groundHalfExtents{10, 0.5f, 200};
    std::vector<ScenarioItem> items;
    std::vector<ScenarioItem> triggers;
    Vec3 holeStart{0, 0, 0};
    Vec3 holeHalfExtents{1.25f, 1, 1.25f};
};
ScenarioPlan PlanScenario(const ScenarioLayout& layout);
/// Where the hole is after `seconds`.
Vec3 HolePosition(const ScenarioPlan& plan, const ScenarioLayout& layout, double seconds);

/// The scene built through our layer in a world with physics installed.
struct Scenario {
    Physics* physics = nullptr;
    BoxCollider* ground = nullptr; ///< the track's ground (the first lane's), which the hole opens
    GameObject* hole = nullptr;
    std::vector<Rigidbody*> bodies;
    ScenarioPlan plan;
    ScenarioLayout layout;
    /// Places the hole for `seconds` after the start (call before each step).
    void MoveHole(double seconds) const;
};
/// Builds the scene; gravity and sleeping follow `layout`. The world needs `InstallPhysics` already
/// (with `allowSleeping` = !layout.awake for an awake scene).
Scenario BuildScenario(World& world, const ScenarioLayout& layout);

} // namespace sinkhole::physics
