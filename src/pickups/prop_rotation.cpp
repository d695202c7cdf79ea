/*
 * Spins the pickup in the physics step and handles its taking, where `Used` lets one entry through
 * although the object lives on for another second.
 */
#include "pickups/prop_rotation.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace sinkhole {

void PropRotation::Reflect(TypeBuilder<PropRotation>& t) {
    t.Name("PropRotation")
        .Field("objectsToDisable", &PropRotation::objectsToDisable)
        .Field("CollectFX", &PropRotation::CollectFX)
        .Field("Timer", &PropRotation::Timer);
}

void PropRotation::FixedUpdate() {
    // 100 degrees per second of physics time; the angle keeps growing and is not wrapped.
    Timer += 100 * world().time.deltaTime;
    // Sets the whole rotation, so a tilt about x or z given in the scene is lost.
    transform().SetEulerAngles(Vec3(0, Timer, 0));
}

void PropRotation::OnTriggerEnter(Collider& other) {
    static const TagId playerTag = InternTag("Player");
    if (!other.gameObject().CompareTag(playerTag) || Used) return;
    Used = true;
    for (const Ref<GameObject>& part : objectsToDisable)
        part->SetActive(false);
    CollectFX->SetActive(false);
    CollectFX->SetActive(true);
    // The delayed call holds a reference it can test, since the pickup may already be gone when
    // the second is over.
    const Ref<GameObject> pickup(&gameObject());
    World& w = world();
    w.Get<Tweens>().DelayedCall(1, [pickup, &w] {
        if (GameObject* o = pickup.get()) w.Destroy(*o);
    });
    OnMagnetCollect.Raise();
}

} // namespace sinkhole
