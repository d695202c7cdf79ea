/*
 * Answers each announced hit on the boss by replaying one shared effect at the place of the hit,
 * followed by a sound.
 */
#include "enemies/hit_fx.h"

#include <stdexcept>
#include <string>

#include "enemies/boss_ai.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

namespace {
const std::string kPropSound = "Prop";
} // namespace

void HITFx::Reflect(TypeBuilder<HITFx>& t) {
    t.Name("HITFx")
        .Field("FX", &HITFx::FX)
        .Required()
        .CustomField("HItSfx", &HITFx::HItSfx, "a list of sound clip names", SoundClipListParser());
}

void HITFx::OnEnable() {
    BossAi::OnShotHit.Subscribe(this, &HITFx::OnBossHit);
}

void HITFx::OnDisable() {
    BossAi::OnShotHit.Unsubscribe(this, &HITFx::OnBossHit);
}

void HITFx::OnBossHit(Transform& hitobj) {
    GameObject& fx = *FX;
    // Moved before the restart, so the effect begins at the new place.
    fx.transform().SetPosition(hitobj.position());
    fx.SetActive(false); // restarts the effect even while it still plays from an earlier hit
    fx.SetActive(true);
    // Tested only after the effect has been restarted: with an empty list the effect still shows,
    // and the fault names the field to fill.
    if (HItSfx.empty()) throw std::out_of_range("HITFx.HItSfx holds no clip; one is needed");
    AudioManager::Instance->PlaySound(kPropSound, HItSfx.front());
}

} // namespace sinkhole
