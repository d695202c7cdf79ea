#include "enemies/weapon.h"

#include "enemies/damage.h"
#include "platform/physics/physics.h"

namespace sinkhole {

void Weapon::Reflect(TypeBuilder<Weapon>& t) {
    t.Name("Weapon")
        .Field("DamageValue", &Weapon::DamageValue)
        .Field("_collider", &Weapon::_collider)
        .Required()
        .Method("SetCanDamage", &Weapon::SetCanDamage);
}

void Weapon::SetCanDamage() {
    _collider->SetEnabled(true);
}

void Weapon::OnTriggerEnter(Collider& other) {
    Damage* health = other.gameObject().GetComponent<Damage>(); // its own object, not its parents
    if (!health) return; // still armed for what comes next in this swing
    _collider->SetEnabled(false);
    health->DamageIt(DamageValue);
}

} // namespace sinkhole
