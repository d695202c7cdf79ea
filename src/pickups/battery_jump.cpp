/*
 * Carries a battery into its socket in two calls that share no state of their own. PlaceForJump
 * has to run first, because JumpIntoSocket tweens between local positions, and these mean the same
 * spot only when battery and socket have one parent. The tween's completion callback then finishes
 * the move by matching the scale and starting the effect.
 */
#include "pickups/battery_jump.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/tween/tween.h"

namespace sinkhole {

namespace {
constexpr int kJumps = 1;
constexpr float kJumpSeconds = 1;
} // namespace

void PlaceForJump(GameObject& battery, GameObject& socket) {
    Transform& b = battery.transform();
    b.SetParent(socket.transform().parent(), true);
    b.SetRotation(socket.transform().rotation());
}

void JumpIntoSocket(GameObject& battery, GameObject& socket, float height) {
    Transform& b = battery.transform();
    Tweens& tweens = battery.world().Get<Tweens>();
    // The callback runs after this function has returned, so it captures handles of its own. The
    // battery keeps its old scale during the flight.
    JumpLocalPosition(tweens, b, socket.transform().localPosition(), height, kJumps, kJumpSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([battery = Ref<GameObject>(&battery), socket = Ref<GameObject>(&socket)] {
            Transform& t = battery->transform();
            t.SetLocalScale(socket->transform().localScale());
            if (t.children().empty()) return;
            if (ParticleEffect* fx = t.children().front()->gameObject().GetComponent<ParticleEffect>())
                fx->Play();
        });
    battery.SetActive(true);
}

} // namespace sinkhole
