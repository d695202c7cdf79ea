/*
 * Keeps one fighter's health, filled on the first frame and lowered hit by hit until `IsDead`
 * shuts out further damage.
 */
#include "enemies/damage.h"

#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "player/camera_follow.h"

namespace sinkhole {

namespace {
constexpr int kBossHealthPerBuildIndex = 20;
} // namespace

void Damage::Reflect(TypeBuilder<Damage>& t) {
    t.Name("Damage").Field("MaxHealth", &Damage::MaxHealth).Field("FillBar", &Damage::FillBar);
}

void Damage::Start() {
    static const TagId bossTag = InternTag("Boss");
    // With `MaxHealth` 100 and build index 3 the boss starts at 100 + 20 × 3 = 160.
    if (gameObject().CompareTag(bossTag))
        MaxHealth += static_cast<float>(kBossHealthPerBuildIndex * world().activeSceneIndex());
    currenthealth = MaxHealth; // the bar keeps what the scene drew until the first hit
}

void Damage::DamageIt(float damage) {
    if (IsDead) return;
    currenthealth -= damage;
    if (currenthealth <= 0) {
        // Set before the event goes out, so a handler that damages this fighter again is turned
        // away at the top.
        IsDead = true;
        OnDead.Raise(transform().root());
        // Keeps the bar's share from going negative: 30 left and a hit of 50 would give -20.
        currenthealth = 0;
    }
    static const TagId playerTag = InternTag("Player");
    if (gameObject().CompareTag(playerTag)) CameraFollow::Instance->CameraShake();
    if (FillBar) FillBar->fillAmount = currenthealth / MaxHealth;
}

} // namespace sinkhole
