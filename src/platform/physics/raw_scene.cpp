/*
 * Builds a planned layout directly on Bullet and steps it, working out trigger enters and exits
 * itself. The constructor fills the world; `Step` then moves the hole, runs Bullet and calls
 * `DecideTriggers`, which compares this step's overlapping pairs with the last step's. A body that
 * enters or leaves the hole goes on to `SwitchGround`, so its new ground setting first counts in
 * the next step. An object's user index is its place in both `objects_` and `entries_`, and the
 * pair keys are built from it too.
 */
#include "platform/physics/raw_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/lean_world.h"

namespace sinkhole::physics {
namespace {

// Returning early creates no contact points, yet the pair stays in the broadphase cache, where
// `DecideTriggers` finds it after the step.
void SkipTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

btTransform At(Vec3 p) {
    return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
}
btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Two objects pair when each one's group is in the other's mask. `kAll` has every bit set, so
// `kAll ^ kStatic` clears the static bit alone.
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kAll = btBroadphaseProxy::AllFilter;

} // namespace

RawScenario::RawScenario(const ScenarioLayout& layout, bool leanWorld)
    : layout_(layout), plan_(PlanScenario(layout)) {
    // Each part takes raw pointers to parts made before it. The members are declared in the same
    // order, so the world is destroyed before what it points to.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(SkipTriggers);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    if (leanWorld)
        world_ = std::make_unique<LeanDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
    else
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                           solver_.get(), config_.get());
    world_->setGravity(btVector3(0, layout.gravity, 0));
    // Bullet now refreshes the boxes of active objects alone. The hole is put to sleep, so `Step`
    // has to refresh its box itself.
    world_->setForceUpdateAllAabbs(false);

    AddGrounds();
    AddItems(layout.awake);
    AddTriggers();
    AddHole();
}

void RawScenario::AddGrounds() {
    for (const Vec3& center : plan_.groundCenters) {
        WorldShape groundShape;
        groundShape.halfExtents = Bt(plan_.groundHalfExtents);
        groundShape.pose = At(center);
        shapes_.push_back(std::make_unique<btBoxShape>(groundShape.halfExtents));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes_.back().get());
        ground->setWorldTransform(groundShape.pose);
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground->forceActivationState(
            ISLAND_SLEEPING); // as Bullet does for static bodies: resting pairs stay quiet
        btCollisionObject* added = AddObject(std::move(ground), groundShape, false);
        world_->addCollisionObject(added, kStatic, kAll ^ kStatic);
        if (!ground_) ground_ = added; // the track's, which the hole opens
    }
}

// The first box and the first sphere lend their shape to all later ones, so the plan must give
// every box one size and every sphere one radius. `shape.pose` stays unset because
// `DecideTriggers` overwrites it with the body's current transform.
void RawScenario::AddItems(bool awake) {
    btCollisionShape* box = nullptr;
    btCollisionShape* ball = nullptr;
    for (const ScenarioItem& item : plan_.items) {
        WorldShape shape;
        if (item.sphere) {
            shape.kind = ShapeKind::Sphere;
            shape.radius = item.radius;
            if (!ball)
                shapes_.push_back(std::make_unique<btSphereShape>(item.radius)), ball = shapes_.back().get();
        } else {
            shape.halfExtents = Bt(item.halfExtents);
            if (!box)
                shapes_.push_back(std::make_unique<btBoxShape>(shape.halfExtents)),
                    box = shapes_.back().get();
        }
        btCollisionShape* s = item.sphere ? ball : box;
        btVector3 inertia;
        s->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s, inertia);
        info.m_startWorldTransform = At(item.position);
        auto body = std::make_unique<btRigidBody>(info);
        // Bullet scales angular velocity by (1 - damping)^dt, so this value, about 0.0488, gives
        // exp(-0.05 * dt) at any step length.
        body->setDamping(0, 1 - std::exp(-0.05f)); // the engine's default angular drag of a body
        if (awake) body->forceActivationState(DISABLE_DEACTIVATION);
        auto* rb = static_cast<btRigidBody*>(AddObject(std::move(body), shape, true));
        world_->addRigidBody(rb, kDynamic, kAll);
    }
}

void RawScenario::AddTriggers() {
    for (const ScenarioItem& t : plan_.triggers) {
        WorldShape shape;
        shape.halfExtents = Bt(t.halfExtents);
        shape.pose = At(t.position);
        shapes_.push_back(std::make_unique<btBoxShape>(shape.halfExtents));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes_.back().get());
        o->setWorldTransform(shape.pose);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(ISLAND_SLEEPING);
        // Entered as no body, so a trigger's overlap is reported only with an item or the hole.
        btCollisionObject* added = AddObject(std::move(o), shape, false);
        world_->addCollisionObject(added, kStatic, kAll ^ kStatic);
    }
}

void RawScenario::AddHole() {
    WorldShape holeShape;
    holeShape.halfExtents = Bt(plan_.holeHalfExtents);
    holeShape.pose = At(plan_.holeStart);
    shapes_.push_back(std::make_unique<btBoxShape>(holeShape.halfExtents));
    auto hole = std::make_unique<btCollisionObject>();
    hole->setCollisionShape(shapes_.back().get());
    hole->setWorldTransform(holeShape.pose);
    hole->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    hole->forceActivationState(ISLAND_SLEEPING);         // moved by hand below, its box with it
    hole_ = AddObject(std::move(hole), holeShape, true); // it carries a kinematic body in the game
    world_->addCollisionObject(hole_, btBroadphaseProxy::KinematicFilter, kAll);
}

// `objects_` is declared after `world_` and so is destroyed first; taking the objects out here
// keeps the world's destructor from reaching freed ones.
RawScenario::~RawScenario() {
    for (auto& o : objects_)
        world_->removeCollisionObject(o.get());
}

btCollisionObject* RawScenario::AddObject(std::unique_ptr<btCollisionObject> o, const WorldShape& shape,
                                          bool body) {
    // The index is read before both vectors grow, so entry and object share it. The returned
    // pointer outlasts later growth, because the vector moves the owning pointers and not the
    // objects.
    o->setUserIndex(static_cast<int>(entries_.size()));
    entries_.push_back({shape, body});
    objects_.push_back(std::move(o));
    return objects_.back().get();
}

void RawScenario::Step(double seconds, float dt) {
    hole_->setWorldTransform(At(HolePosition(plan_, layout_, seconds)));
    world_->updateSingleAabb(hole_);
    // With zero substeps allowed, Bullet takes one step of `dt` and carries no leftover time to
    // the next call.
    world_->stepSimulation(dt, 0, dt);
    DecideTriggers();
}

void RawScenario::DecideTriggers() {
    next_.clear();
    btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
    const int n = cache->getNumOverlappingPairs();
    btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
    for (int i = 0; i < n; ++i) {
        auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (a->hasContactResponse() && b->hasContactResponse()) continue;
        const Entry& ea = entries_[a->getUserIndex()];
        const Entry& eb = entries_[b->getUserIndex()];
        if (!ea.body && !eb.body) continue;
        // Overlapping broadphase boxes are just candidates; the exact test decides, on the poses
        // the step ended with.
        WorldShape sa = ea.shape, sb = eb.shape;
        sa.pose = a->getWorldTransform();
        sb.pose = b->getWorldTransform();
        if (!ShapesOverlap(sa, sb)) continue;
        uint32_t ia = static_cast<uint32_t>(a->getUserIndex()), ib = static_cast<uint32_t>(b->getUserIndex());
        // Smaller index first, so a pair gets the same key whichever proxy comes first: objects 7
        // and 3 give 3 in the high half and 7 in the low half.
        if (ia > ib) std::swap(ia, ib);
        next_.push_back((uint64_t(ia) << 32) | ib);
    }
    std::sort(next_.begin(), next_.end());
    const auto holeIndex = static_cast<uint32_t>(hole_->getUserIndex());
    // Counts every change but switches the ground only for pairs with the hole. A trigger volume
    // or ground touching the hole is counted and then dropped, as its entry is no body.
    const auto report = [&](uint64_t key, bool enter) {
        enter ? ++enters_ : ++exits_;
        const auto ia = static_cast<uint32_t>(key >> 32), ib = static_cast<uint32_t>(key & 0xffffffffu);
        if (ia != holeIndex && ib != holeIndex) return;
        const uint32_t other = ia == holeIndex ? ib : ia;
        if (entries_[other].body && other != holeIndex && objects_[other].get() != ground_)
            SwitchGround(objects_[other].get(), enter);
    };
    // Both lists are sorted, so one pass finds the differences: with {A, B} before and {B, C} now,
    // A exits, B stays silent and C enters.
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < next_.size()) {
        if (j == next_.size() || (i < touching_.size() && touching_[i] < next_[j]))
            report(touching_[i++], false);
        else if (i == touching_.size() || next_[j] < touching_[i])
            report(next_[j++], true);
        else
            ++i, ++j;
    }
    touching_.swap(next_);
}

// An ignore alone leaves the pair's contact points in place: clean the pair too.
void RawScenario::SwitchGround(btCollisionObject* body, bool ignore) {
    body->setIgnoreCollisionCheck(ground_, ignore);
    ground_->setIgnoreCollisionCheck(body, ignore);
    btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
    if (btBroadphasePair* pair = cache->findPair(body->getBroadphaseHandle(), ground_->getBroadphaseHandle()))
        cache->cleanOverlappingPair(*pair, dispatcher_.get());
    // A body asleep on the ground would otherwise stay put when its support goes.
    body->activate(true);
}

// The hole is entered as a body too, but `isActive` is false in the sleeping state `AddHole` gives
// it.
int RawScenario::activeBodies() const {
    int n = 0;
    for (const auto& o : objects_)
        if (entries_[o->getUserIndex()].body && o->isActive()) ++n;
    return n;
}

std::vector<const btRigidBody*> RawScenario::bodies() const {
    std::vector<const btRigidBody*> out;
    for (const auto& o : objects_)
        if (const btRigidBody* rb = btRigidBody::upcast(o.get()); rb && o.get() != hole_) out.push_back(rb);
    return out;
}

// The hole stays at y = 0 and is entered as a body, so a `y` above 0 counts it as well.
int RawScenario::BodiesBelow(float y) const {
    int n = 0;
    for (const auto& o : objects_)
        if (entries_[o->getUserIndex()].body && o->getWorldTransform().getOrigin().y() < y) ++n;
    return n;
}

} // namespace sinkhole::physics
