#pragma once
/// The benchmark scene on Bullet alone, written the efficient way: trigger pairs skip contact
/// generation (a near callback), trigger contacts come from the broadphase pairs plus an exact shape
/// test, ignored ground contacts clean the pair they apply to, inactive bodies keep their boxes, and
/// static objects never pair with each other.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/scenario.h"
#include "platform/physics/shape_overlap.h"

namespace sinkhole::physics {

class RawScenario {
public:
    /// `leanWorld`: step on our `LeanDynamicsWorld` (lean_world.h) instead of Bullet's own world, to
    /// tell its savings apart from the rest of our layer's.
    explicit RawScenario(const ScenarioLayout& layout, bool leanWorld = false);
    ~RawScenario();
    RawScenario(const RawScenario&) = delete;
    RawScenario& operator=(const RawScenario&) = delete;

    /// Moves the hole to where it is after `seconds`, steps the world and decides the triggers.
    void Step(double seconds, float dt = 0.02f);

    int touching() const { return static_cast<int>(touching_.size()); }
    int64_t enters() const { return enters_; }
    int64_t exits() const { return exits_; }
    int activeBodies() const;
    /// Bodies whose centre is below `y`.
    int BodiesBelow(float y) const;
    /// The dynamic bodies in the order of the layout's items.
    std::vector<const btRigidBody*> bodies() const;
    btDiscreteDynamicsWorld& world() { return *world_; }

private:
    struct Entry {
        WorldShape shape;
        bool body = false;
    };
    void DecideTriggers();
    void SwitchGround(btCollisionObject* body, bool ignore);
    void AddGrounds();
    void AddItems(bool awake); ///< awake: the items never fall asleep
    void AddTriggers();
    void AddHole();
    btCollisionObject* AddObject(std::unique_ptr<btCollisionObject> o, const WorldShape& shape, bool body);

    ScenarioLayout layout_;
    ScenarioPlan plan_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<Entry> entries_; ///< by the object's user index
    btCollisionObject* ground_ = nullptr;
    btCollisionObject* hole_ = nullptr;
    std::vector<uint64_t> touching_, next_;
    int64_t enters_ = 0, exits_ = 0;
};

} // namespace sinkhole::physics
