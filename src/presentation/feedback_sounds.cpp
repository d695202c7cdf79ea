/*
 * Answers game events with sounds, so the components that raise them need not know about audio.
 * Each handler picks a source and a clip and leaves the rest to PlayOn. Bomb and saw share one
 * source, as do the two gate sounds and the two result sounds, so within such a pair the newer
 * sound replaces the older, while sounds on different sources can overlap. The subscriptions last
 * from OnEnable to OnDisable.
 */
#include "presentation/feedback_sounds.h"

#include "flow/feedback_events.h"
#include "flow/game_events.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sinkhole {

namespace {
// Source and clip are both optional. If either is missing the call returns before touching the
// source, so a sound already playing there goes on.
void PlayOn(const Ref<AudioSource>& source, const SoundClip& clip) {
    AudioSource* s = source.get();
    if (!s || clip.empty()) return;
    s->SetClip(clip);
    s->Play();
}
} // namespace

void FeedbackSounds::Reflect(TypeBuilder<FeedbackSounds>& t) {
    // One parser serves all the clip fields, so they are read by the same rule.
    const CustomParser clip = SoundClipParser();
    t.Name("FeedbackSounds")
        .Field("Hazards", &FeedbackSounds::Hazards)
        .Field("Gates", &FeedbackSounds::Gates)
        .Field("Fight", &FeedbackSounds::Fight)
        .Field("Panels", &FeedbackSounds::Panels)
        .Field("Clicks", &FeedbackSounds::Clicks)
        .Field("Coins", &FeedbackSounds::Coins)
        .CustomField("BombSFX", &FeedbackSounds::BombSFX, kSoundClipRule, clip)
        .CustomField("SawSFX", &FeedbackSounds::SawSFX, kSoundClipRule, clip)
        .CustomField("GateAddSFX", &FeedbackSounds::GateAddSFX, kSoundClipRule, clip)
        .CustomField("GateTakeSFX", &FeedbackSounds::GateTakeSFX, kSoundClipRule, clip)
        .CustomField("BeatSFX", &FeedbackSounds::BeatSFX, kSoundClipRule, clip)
        .CustomField("WinSFX", &FeedbackSounds::WinSFX, kSoundClipRule, clip)
        .CustomField("LoseSFX", &FeedbackSounds::LoseSFX, kSoundClipRule, clip)
        .CustomField("ClickSFX", &FeedbackSounds::ClickSFX, kSoundClipRule, clip)
        .CustomField("CoinSFX", &FeedbackSounds::CoinSFX, kSoundClipRule, clip)
        .Method("BombSwallowed", &FeedbackSounds::BombSwallowed)
        .Method("SawHit", &FeedbackSounds::SawHit)
        .Method("ResultShown", &FeedbackSounds::ResultShown);
}

void FeedbackSounds::OnEnable() {
    game_events::Bombevent.Subscribe(this, &FeedbackSounds::BombSwallowed);
    feedback_events::OnSawHit.Subscribe(this, &FeedbackSounds::SawHit);
    feedback_events::OnGatePassed.Subscribe(this, &FeedbackSounds::GatePassed);
    feedback_events::OnDuelBeat.Subscribe(this, &FeedbackSounds::DuelBeat);
    feedback_events::OnResultShown.Subscribe(this, &FeedbackSounds::ResultShown);
    feedback_events::OnCoinsCounted.Subscribe(this, &FeedbackSounds::CoinsCounted);
    // The click event belongs to the world's Ui and is not global like the others, so it has to be
    // looked up; a world without a Ui just has no click sounds.
    if (Ui* ui = world().Find<Ui>()) ui->clicked.Subscribe(this, &FeedbackSounds::ButtonClicked);
}

void FeedbackSounds::OnDisable() {
    game_events::Bombevent.Unsubscribe(this, &FeedbackSounds::BombSwallowed);
    feedback_events::OnSawHit.Unsubscribe(this, &FeedbackSounds::SawHit);
    feedback_events::OnGatePassed.Unsubscribe(this, &FeedbackSounds::GatePassed);
    feedback_events::OnDuelBeat.Unsubscribe(this, &FeedbackSounds::DuelBeat);
    feedback_events::OnResultShown.Unsubscribe(this, &FeedbackSounds::ResultShown);
    feedback_events::OnCoinsCounted.Unsubscribe(this, &FeedbackSounds::CoinsCounted);
    // Looked up again instead of kept from OnEnable, so no stale pointer is used if the Ui is gone
    // by now.
    if (Ui* ui = world().Find<Ui>()) ui->clicked.Unsubscribe(this, &FeedbackSounds::ButtonClicked);
}

void FeedbackSounds::BombSwallowed() {
    PlayOn(Hazards, BombSFX);
}

void FeedbackSounds::SawHit() {
    PlayOn(Hazards, SawSFX);
}

void FeedbackSounds::GatePassed(float points, Transform&) {
    // Zero points sound like a gain, in step with the colour FeedbackFx picks: 0 and 5 play
    // GateAddSFX, -5 plays GateTakeSFX.
    PlayOn(Gates, points < 0 ? GateTakeSFX : GateAddSFX);
}

// The beat number is ignored, so each beat of a duel sounds the same.
void FeedbackSounds::DuelBeat(int, Transform&) {
    PlayOn(Fight, BeatSFX);
}

void FeedbackSounds::ResultShown(bool win) {
    PlayOn(Panels, win ? WinSFX : LoseSFX);
}

void FeedbackSounds::ButtonClicked(Button&) {
    PlayOn(Clicks, ClickSFX);
}

void FeedbackSounds::CoinsCounted(float) {
    PlayOn(Coins, CoinSFX);
}

} // namespace sinkhole
