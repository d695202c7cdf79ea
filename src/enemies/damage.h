#pragma once
/// The health of a fighter of the boss finale: the boss (tagged "Boss") and the player's body (tagged
/// "Player"). Projectiles and the boss's weapon take health through `DamageIt`; the bar shows what is
/// left; a hurt player shakes the follow camera. When the health first runs out, `OnDead` names the
/// root of this fighter's hierarchy, once, and every later hit is ignored. The boss's full health grows
/// by 20 with each build index.
#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Image;

class Damage : public Component {
public:
    using Die = Event<Transform&>;
    /// Raised once per health component, when its health first falls to 0 or below, with the root
    /// transform of its object; before the health is set to 0, the camera shakes and the bar changes.
    static inline Die& OnDead = game_events::OnDead;

    /// Full health in health points; for the boss raised on the first frame by 20 × build index.
    float MaxHealth = 100;
    /// Shows current ÷ full health (0 to 1); may be absent.
    Ref<Image> FillBar;
    /// Health points left; never below 0 once a hit has been handled.
    float currenthealth = 0;
    /// The health ran out: every later hit is ignored.
    bool IsDead = false;

    /// Takes `damage` health points (a projectile on the boss, the boss's weapon on the player).
    void DamageIt(float damage);

    void Start() override;
    static void Reflect(TypeBuilder<Damage>& t);
};

} // namespace sinkhole
