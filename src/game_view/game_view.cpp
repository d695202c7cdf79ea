#include "game_view/game_view.h"

#include <cmath>
#include <limits>

#include "enemies/boss_ai.h"
#include "enemies/damage.h"
#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "pickups/prop_rotation.h"
#include "platform/core/reflect.h"
#include "platform/core/tag.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"
#include "platform/track/track.h"
#include "platform/ui/components.h"
#include "platform/ui/ui.h"
#include "player/player_movement.h"
#include "player/player_scaler.h"

namespace sinkhole::game_view {
namespace {

/// How near the boss must stand, world units across the ground, before the shots can reach it.
constexpr float kBossReach = 7;

bool Shows(const Ref<GameObject>& o) {
    const GameObject* object = o.get();
    return object && object->activeInHierarchy();
}

bool Shoots(const Button& button) {
    for (const Binding& b : button.onClick)
        if (b.method == "Shoot" && dynamic_cast<const Collector*>(b.component.get())) return true;
    return false;
}

// The controls on the screen: those of the interface's layout, back to front. A button off every
// canvas cannot be pressed, and laying out costs a twentieth of a walk of the whole scene with a
// component search on every object.
void FindShootControls(const World& world, std::vector<const Button*>& out) {
    const Ui* ui = world.Find<Ui>();
    if (!ui) return;
    ui->Layout();
    for (const UiElement& e : ui->elements())
        if (e.button && e.button->interactable && Shoots(*e.button)) out.push_back(e.button);
}

} // namespace

Level ReadLevel(const World& world) {
    Level level;
    if (const PlayerScaler* scaler = PlayerScaler::Instance.get()) level.score = scaler->TotalScore;
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    level.finished = runner && runner->isFinish;
    if (const Collector* collector = Collector::instance.get()) {
        level.collected = collector->TakenIn;
        level.ammunition = static_cast<int>(collector->CollectedItems.size());
        if (level.finished) level.batteries = collector->LastBattriesCount;
    }
    bool bossInReach = false;
    if (const BossAi* boss = BossAi::Instance.get()) {
        const Damage* health = boss->gameObject().GetComponentOfExactType<Damage>();
        if (health) level.bossHealth = health->currenthealth;
        // A player shoots once the boss has come down and stands before the runner, alive.
        if (health && !health->IsDead && boss->IsGrounded && runner) {
            const Vec3 apart = boss->transform().position() - runner->transform().position();
            bossInReach = std::hypot(apart.x, apart.z) < kBossReach;
        }
    }
    const HoleManager* round = HoleManager::Instance.get();
    if (!round) return level;
    level.present = true;
    level.roundStarted = round->Roundstarted;
    level.winPanelUp = Shows(round->Win_Panel);
    level.losePanelUp = Shows(round->Lose_Panel);
    if (level.panelUp())
        level.panelButton =
            (level.winPanelUp ? round->Win_Panel : round->Lose_Panel)->GetComponentInChildren<Button>();
    level.duelAwaitsTap = !level.panelUp() && (Shows(round->TapToFight) || Shows(round->FightCanvas));
    if (bossInReach && !level.panelUp() && level.ammunition > 0) {
        FindShootControls(world, level.shootControls);
        level.bossFightOn = !level.shootControls.empty();
    }
    return level;
}

std::optional<Runner> ReadRunner(const World& /*world*/) {
    const PlayerMovement* movement = PlayerMovement::Instance.get();
    if (!movement) return std::nullopt;
    Runner r;
    r.self = &movement->gameObject();
    const TrackFollower* follower = movement->sf.get();
    if (follower) {
        r.track = follower->track.get();
        r.distance = follower->distance;
        r.offset = follower->motionOffset.x;
        r.forwardSpeed = follower->follow ? follower->followSpeed : 0;
    }
    r.clamp = movement->Clamp;
    r.swipeSpeed = movement->swipespeed;
    r.steerable = follower && movement->isMoving && !movement->isFinish && !movement->movementDoll;
    return r;
}

float ReadHoleRadius(const Runner& runner) {
    if (!runner.self) return 1;
    const HoleOpening* hole = runner.self->GetComponentInChildren<HoleOpening>();
    return hole ? hole->radius * hole->transform().lossyScale().x : 1;
}

namespace {

/// Calls `found(object, kind)` for every active thing on the road outside the runner's hierarchy, in
/// the order of a depth-first walk from the last root; `walk` is scratch space.
template <class Found>
void WalkThings(const World& world, const GameObject* runner, std::vector<const GameObject*>& walk,
                Found&& found) {
    static const TagId collectible = InternTag("Collectible"), enemy = InternTag("Enemy"),
                       bomb = InternTag("Bomb"), saw = InternTag("Saw");
    walk.assign(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        // The runner's own hierarchy holds what it is swallowing: no longer on the road.
        if (o == runner || !o->activeInHierarchy()) continue;
        const TagId tag = o->tagId();
        std::optional<Thing::Kind> kind;
        if (tag == collectible)
            kind = Thing::Kind::Item;
        else if (tag == enemy)
            kind = Thing::Kind::Enemy;
        else if (tag == bomb)
            kind = Thing::Kind::Bomb;
        else if (tag == saw)
            kind = Thing::Kind::Saw;
        else if (const PropRotation* pickup = o->GetComponentOfExactType<PropRotation>()) {
            // A magnet pickup spins on the road untagged.
            if (pickup->Used) continue;
            kind = Thing::Kind::MagnetPickup;
        }
        if (!kind) {
            for (const Transform* child : o->transform().children())
                walk.push_back(&child->gameObject());
            continue;
        }
        found(*o, *kind);
    }
}

Thing ThingOf(const GameObject& o, Thing::Kind kind) {
    return {kind, o.transform().position(), o.transform().lossyScale().x};
}

/// Still a thing of that kind on the road, as a walk would find it (its ancestors aside).
bool StillThere(const GameObject& o, Thing::Kind kind, TagId tag, const GameObject* runner) {
    if (!o.activeInHierarchy() || o.tagId() != tag) return false;
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        if (&p->gameObject() == runner) return false;
    if (kind != Thing::Kind::MagnetPickup) return true;
    const PropRotation* pickup = o.GetComponentOfExactType<PropRotation>();
    return pickup && !pickup->Used;
}

} // namespace

void SightThings(const World& world, const GameObject* runner, std::vector<Thing>& out,
                 std::vector<const GameObject*>& walk) {
    WalkThings(world, runner, walk,
               [&](const GameObject& o, Thing::Kind kind) { out.push_back(ThingOf(o, kind)); });
}

void Sight::Refresh(const World& world, const GameObject* runner, const Window& watched,
                    std::vector<Thing>& out) {
    found_.clear();
    WalkThings(world, runner, walk_, [&](const GameObject& o, Thing::Kind kind) {
        const float along = glm::dot(o.transform().position() - watched.origin, watched.forward);
        if (along < watched.from || along > watched.to) return;
        out.push_back(ThingOf(o, kind));
        found_.push_back({Ref<GameObject>::FromId(o.handle()), kind, o.tagId()});
    });
    runner_ = runner;
    sceneLoads_ = world.sceneLoads();
    looksSinceWalk_ = 0;
}

void Sight::Look(const World& world, const GameObject* runner, const Window& watched,
                 std::vector<Thing>& out) {
    out.clear();
    if (runner != runner_ || world.sceneLoads() != sceneLoads_ || ++looksSinceWalk_ >= refreshLooks_) {
        Refresh(world, runner, watched, out);
        return;
    }
    for (const Found& f : found_) {
        const GameObject* o = f.object.get();
        if (o && StillThere(*o, f.kind, f.tag, runner)) out.push_back(ThingOf(*o, f.kind));
    }
}

Progress ReadProgress(const Store& store) {
    Progress p;
    if (store.HasKey("Level")) p.level = store.GetInt("Level");
    p.coins = ReadCoins(store);
    return p;
}

std::optional<float> ReadCoins(const Store& store) {
    // One query while the key holds a number: a stored float is never NaN, so NaN asks again.
    const float coins = store.GetFloat("Coins", std::numeric_limits<float>::quiet_NaN());
    if (!std::isnan(coins)) return coins;
    return store.HasKey("Coins") ? std::optional<float>(store.GetFloat("Coins")) : std::nullopt;
}

} // namespace sinkhole::game_view
