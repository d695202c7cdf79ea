/*
 * Scores the player's passage through a gate: a latch and a tag test let the first player collider
 * in, then the listed colliders go off, the optional widening starts and the score is handed on.
 */
#include "pickups/door.h"

#include "flow/feedback_events.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "player/player_scaler.h"

namespace sinkhole {

namespace {
constexpr float kWidenedScale = 1.5f;
constexpr float kWidenSeconds = 0.5f;
} // namespace

void Door::Reflect(TypeBuilder<Door>& t) {
    t.Name("Door")
        .Field("Used", &Door::Used)
        .Field("CollidersToDisable", &Door::CollidersToDisable)
        .Field("Points", &Door::Points)
        .Field("Scale", &Door::Scale)
        .Field("isNegative", &Door::isNegative);
}

void Door::OnTriggerEnter(Collider& other) {
    static const TagId kPlayer = InternTag("Player");
    if (Used || !other.gameObject().CompareTag(kPlayer)) return;
    // Set before any effect, so another player collider entering later returns at the test above
    // and scores nothing.
    Used = true;
    for (const Ref<Collider>& c : CollidersToDisable)
        c->SetEnabled(false);
    if (isNegative) {
        // The parent holds the player's collider; only its width changes, its height stays.
        Transform& holder = *Ref<Transform>(other.transform().parent());
        Tweens& tweens = world().Get<Tweens>();
        // 1.5 is the scale to reach, not a factor, so passing a second such gate does not widen
        // the holder to 2.25.
        TweenLocalScaleX(tweens, holder, kWidenedScale, kWidenSeconds).SetEase(Ease::Linear);
        TweenLocalScaleZ(tweens, holder, kWidenedScale, kWidenSeconds).SetEase(Ease::Linear);
    }
    PlayerScaler::Instance->AddScore(Points, Scale);
    feedback_events::OnGatePassed.Raise(Points, transform());
}

} // namespace sinkhole
