#pragma once
/// A weapon the boss carries. Its trigger volume takes `DamageValue` from the first health component it
/// touches (on the touched collider's own object) and then disarms itself until it is armed again:
/// by `SetCanDamage` from the boss's animation, or by the boss's `ActivateWeapon`.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class Weapon : public Component {
public:
    /// Health points one hit takes.
    float DamageValue = 10;
    /// The weapon's own trigger volume; enabled while the weapon is armed.
    Ref<Collider> _collider;

    /// Arms the weapon (called by the boss's animation).
    void SetCanDamage();

    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<Weapon>& t);
};

} // namespace sinkhole
