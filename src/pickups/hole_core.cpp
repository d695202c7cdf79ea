/*
 * Sorts the colliders that enter and leave the hole's trigger by the tag of their own object.
 * Collectibles, enemies and bombs are passed the ground's collider, which `RecieveGround` keeps
 * from the ground's announcement and which is empty before that. `canScale` links the two trigger
 * handlers: an entering enemy clears it, a leaving one sets it and starts the punch. Both event
 * subscriptions last only while the component is enabled.
 */
#include "pickups/hole_core.h"

#include "enemies/enemy_ai.h"
#include "flow/feedback_events.h"
#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "pickups/collectibles.h"
#include "pickups/collector.h"
#include "pickups/ground.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/physics/physics.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"
#include "player/player_scaler.h"

namespace sinkhole {

namespace {
constexpr float kPunchShare = 0.25f; // of the hole's scale before the punch
constexpr float kPunchSeconds = 0.25f;
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1;

struct HoleTags {
    TagId collectible = InternTag("Collectible");
    TagId enemy = InternTag("Enemy");
    TagId bomb = InternTag("Bomb");
    TagId saw = InternTag("Saw");
};
// The tags are interned on the first call and kept, so later trigger events only compare ids.
const HoleTags& Tags() {
    static const HoleTags tags;
    return tags;
}

/// The `EnemyAI` that an "Enemy" or "Bomb" object must carry on the collider's own object.
EnemyAI& EnemyOf(GameObject& object) {
    return *Ref<EnemyAI>(object.GetComponent<EnemyAI>());
}
/// The `Collectibles` on the collider's object or its nearest ancestor that has one.
Collectibles& CollectibleOf(GameObject& object) {
    return *Ref<Collectibles>(object.GetComponentInParent<Collectibles>());
}
} // namespace

void Core::Reflect(TypeBuilder<Core>& t) {
    t.Name("Core")
        .Field("CoreCollider", &Core::CoreCollider)
        .Required()
        .Field("GroundCollider", &Core::GroundCollider)
        .Field("Hole", &Core::Hole)
        .Required()
        .Field("IntoHole", &Core::IntoHole)
        .Required()
        .Field("BombEffect", &Core::BombEffect)
        .Required()
        .Field("canScale", &Core::canScale);
}

void Core::OnEnable() {
    // Each subscription here needs its matching line in `OnDisable`, with the same object and
    // method.
    FinishLine::OnFInishLineCrossed.Subscribe(this, &Core::OnFinishLine);
    Ground::OnGroundInfo.Subscribe(this, &Core::RecieveGround);
}

void Core::OnDisable() {
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &Core::OnFinishLine);
    Ground::OnGroundInfo.Unsubscribe(this, &Core::RecieveGround);
}

void Core::RecieveGround(Collider& ground) {
    GroundCollider = Ref<Collider>(&ground);
}

void Core::OnFinishLine() {
    CoreCollider->SetEnabled(false);
}

void Core::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    const TagId tag = object.tagId();
    const HoleTags& tags = Tags();
    if (tag == tags.collectible) {
        // The flag tells the two calls apart: false on entering the mouth, true on leaving it.
        CollectibleOf(object).CollectedItem(false, GroundCollider);
    } else if (tag == tags.enemy) {
        IntoHole->Play();
        EnemyOf(object).Dead(GroundCollider);
        canScale = false;
    } else if (tag == tags.bomb) {
        BombEffect->Play();
        EnemyOf(object).Dead(GroundCollider);
        if (Collider* first = object.GetComponent<Collider>()) first->SetEnabled(false);
        // The thing gathered last is lost; with nothing gathered the bomb still costs score.
        std::vector<Ref<Transform>>& items = Collector::instance->CollectedItems;
        // `pop_back` on an empty vector is undefined, hence the test. The removal comes before the
        // event, so listeners find the list already shortened.
        if (!items.empty()) items.pop_back();
        Bombevent.Raise();
    } else if (tag == tags.saw) {
        LoseRound();
    }
}

void Core::OnTriggerExit(Collider& other) {
    GameObject& object = other.gameObject();
    const TagId tag = object.tagId();
    const HoleTags& tags = Tags();
    if (tag == tags.collectible) {
        CollectibleOf(object).CollectedItem(true, GroundCollider);
    } else if (tag == tags.enemy) {
        (void)EnemyOf(object); // a scene fault when absent: the punch is skipped
        // Must come before the punch, which returns at once while the flag is clear. With two
        // enemies in the mouth, the first to leave already sets it.
        canScale = true;
        StartPunchScale(*Hole);
    }
}

void Core::LoseRound() {
    PlayerMovement::Instance->sf->follow = false;
    BombEffect->Play();
    // Only the label reads 0; the score itself is kept.
    PlayerScaler::Instance->ScoreText->SetText("0");
    ShowLosePanelLater(*this);
    feedback_events::OnSawHit.Raise();
}

void Core::StartPunchScale(GameObject& hole) {
    if (!canScale) return;
    Transform& t = hole.transform();
    // Read before the snap to unit scale below, because the punch is sized from the old scale: at
    // (2, 1, 2) it is (0.5, 0, 0.5), and y is not punched.
    const Vec3 s = t.localScale();
    Tweens& tweens = world().Get<Tweens>();
    TweenLocalScale(tweens, t, Vec3(1), 0);
    PunchScale(tweens, t, Vec3(kPunchShare * s.x, 0, kPunchShare * s.z), kPunchSeconds, kPunchVibrato,
               kPunchElasticity)
        .SetEase(Ease::Linear);
}

} // namespace sinkhole
