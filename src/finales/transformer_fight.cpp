/*
 * Runs the player's half of the duel and the staged ending of a won one. Update polls taps through
 * TakeBeat, which passes the beat number to one of two scripts; the attack clips then call back
 * into the hit methods, and NormalScale arms the next tap. This side also announces each accepted
 * tap, which the enemy's side does not, so a beat is not reported twice. After EnemyPieces the
 * ending runs on delayed calls and tweens alone, up to the win panel.
 */
#include "finales/transformer_fight.h"

#include "finales/duel_rules.h"
#include "finales/duel_zoom.h"
#include "flow/feedback_events.h"
#include "flow/finale_events.h"
#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
constexpr float kLeapSeconds = 0.5f;
constexpr float kZoomSeconds = 0.5f;
constexpr float kReturnDelaySeconds = 1; // real time
constexpr float kReturnSeconds = 1;
constexpr float kKnockSeconds = 1;
constexpr float kPiecesDelaySeconds = 0.8f;   // real time
constexpr float kCarSwapDelaySeconds = 3;     // real time
constexpr float kDriveOffDelaySeconds = 6.5f; // real time
constexpr float kDriveOffZ = 950;
constexpr float kDriveOffSeconds = 3;
// When the enemy's robot wins, the player's answers: punches on 2 and 6, kicks on 4 and 8.
constexpr DuelMoves kLoserMoves = {DuelMove::Wait, DuelMove::Wait, DuelMove::Punch, DuelMove::Wait,
                                   DuelMove::Kick, DuelMove::Wait, DuelMove::Punch, DuelMove::Wait,
                                   DuelMove::Kick, DuelMove::Wait};
} // namespace

// The method strings are what the clips call. The object references are Required because the code
// dereferences them unchecked; the three positions are not, and default to zero.
void TransformerFight::Reflect(TypeBuilder<TransformerFight>& t) {
    t.Name("TransformerFight")
        .Field("click", &TransformerFight::click)
        .Field("Onclick", &TransformerFight::Onclick)
        .Field("enemyAnim", &TransformerFight::enemyAnim)
        .Required()
        .Field("EnemyBar", &TransformerFight::EnemyBar)
        .Required()
        .Field("EnemyHitEffect", &TransformerFight::EnemyHitEffect)
        .Required()
        .Field("BotEnemy", &TransformerFight::BotEnemy)
        .Required()
        .Field("Pieces", &TransformerFight::Pieces)
        .Required()
        .Field("endCam", &TransformerFight::endCam)
        .Required()
        .Field("lastCar", &TransformerFight::lastCar)
        .Required()
        .Field("AttackMove", &TransformerFight::AttackMove)
        .Field("PlayerLastMove", &TransformerFight::PlayerLastMove)
        .Field("EnemyPiecesMove", &TransformerFight::EnemyPiecesMove)
        .Method("EnemyHitOne", &TransformerFight::EnemyHitOne)
        .Method("EnemyHitOneOpp", &TransformerFight::EnemyHitOneOpp)
        .Method("EnemyHitTwo", &TransformerFight::EnemyHitTwo)
        .Method("NormalScale", &TransformerFight::NormalScale)
        .Method("TimeScale", &TransformerFight::TimeScale)
        .Method("EnemyPieces", &TransformerFight::EnemyPieces);
}

// Until this runs Onclick has its default of false, so a tap counts nothing.
void TransformerFight::Start() {
    Onclick = true;
}

void TransformerFight::Update() {
    TakeBeat(
        world().Get<Input>(), click, Onclick, [this](int c) { WinningBeat(c); },
        [this](int c) { LosingBeat(c); });
}

// Here c is the count before this tap, while click already holds c + 1. The feedback event numbers
// beats from 1, so c = 0 is announced as beat 1.
void TransformerFight::WinningBeat(int c) {
    feedback_events::OnDuelBeat.Raise(c + 1, EnemyBar->transform());
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::Beat);
    // TakeBeat cleared Onclick before calling this, so the new value survives and the next tap can
    // start the special attack on beat 9 without waiting for NormalScale. The same tap can't run
    // twice, because the losing branch also needs too few batteries.
    if (c == 8) Onclick = true; // the enemy's last attack: this tap is only counted
    PlayDuelBeat(*this, kWinnerMoves, c, kPlayerAttackTimeScale, [this] { SpecialAttack(); });
}

// The enemy's robot wins this script. The prompt is hidden here because the enemy's side does it
// only in the winning script; together they cover both cases.
void TransformerFight::LosingBeat(int c) {
    feedback_events::OnDuelBeat.Raise(c + 1, EnemyBar->transform());
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::Beat);
    if (c == 0) HoleManager::Instance->TapToFight->SetActive(false);
    PlayDuelBeat(*this, kLoserMoves, c, kPlayerAttackTimeScale, [] {});
}

// Leap out, then return. The return waits 1 s of real time; at time scale 0.8 the 0.5 s zoom out
// takes 0.625 s, so it is over before the zoom back starts on the same lens.
void TransformerFight::SpecialAttack() {
    World& w = world();
    Tweens& tweens = w.Get<Tweens>();
    w.time.timeScale = kSpecialAttackTimeScale;
    DuelAnimator(*this).SetTrigger(SplAttack);
    TweenPosition(tweens, transform(), AttackMove, kLeapSeconds);
    ZoomDuelCamera(tweens, *endCam, kZoomedFieldOfView, kZoomSeconds).SetEase(Ease::Linear);
    tweens
        .DelayedCall(kReturnDelaySeconds,
                     [this] {
                         Tweens& t = world().Get<Tweens>();
                         ZoomDuelCamera(t, *endCam, kNormalFieldOfView, kZoomSeconds).SetEase(Ease::Linear);
                         // The cameras are switched on completion, so the view changes only once
                         // the robot is back at PlayerLastMove. The round controller's endCam is a
                         // separate reference from this side's own endCam field.
                         TweenPosition(t, transform(), PlayerLastMove, kReturnSeconds).OnComplete([] {
                             HoleManager& round = *HoleManager::Instance;
                             round.endCam->SetEnabled(false);
                             round.lastCam->SetEnabled(true);
                         });
                     })
        .SetTarget(*this);
}

// The three hit methods differ only in the reaction trigger; each takes 0.1 off the enemy's bar.
void TransformerFight::EnemyHitOne() {
    HitRobot(*enemyAnim, HitOne, *EnemyBar, *EnemyHitEffect);
}
void TransformerFight::EnemyHitOneOpp() {
    HitRobot(*enemyAnim, HitOneOpp, *EnemyBar, *EnemyHitEffect);
}
void TransformerFight::EnemyHitTwo() {
    HitRobot(*enemyAnim, HitTwo, *EnemyBar, *EnemyHitEffect);
}

// Reached from this robot's clips directly and from the enemy robot's clips through
// RearmTransformerFight. A repeated call only sets the same values again.
void TransformerFight::NormalScale() {
    EndDuelBeat(*this, Onclick);
}

// Slows the whole world, not just this robot, until the next attack or the end of a beat on either
// side writes the time scale again.
void TransformerFight::TimeScale() {
    world().time.timeScale = kImpactTimeScale;
}

// The knock moves the transform that holds enemyAnim, so the whole enemy robot goes. The bar loses
// 0.5 at once, from 0.5 to 0 after five 0.1 hits on a full bar.
void TransformerFight::EnemyPieces() {
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::End);
    Tweens& tweens = world().Get<Tweens>();
    TweenPosition(tweens, enemyAnim->transform(), EnemyPiecesMove, kKnockSeconds);
    enemyAnim->SetTrigger(Death);
    EnemyHitEffect->Play();
    LowerFill(*EnemyBar, kBreakDamage);
    // The body stays visible for the start of the death clip and the knock; at time scale 1 it
    // breaks at 0.8 s, shortly before the 1 s knock ends.
    tweens.DelayedCall(kPiecesDelaySeconds, [this] { BreakRobot(*Pieces, *BotEnemy); }).SetTarget(*this);
    tweens
        .DelayedCall(kCarSwapDelaySeconds,
                     [this] {
                         Collector& collector = *Collector::instance;
                         collector.Bot->SetEnabled(false);
                         collector.Car->SetEnabled(false);
                         lastCar->SetActive(true);
                         HoleManager::Instance->FightCanvas->SetActive(false);
                     })
        .SetTarget(*this);
    tweens
        .DelayedCall(kDriveOffDelaySeconds,
                     [this] {
                         // The win panel hangs on this tween completing, so stopping the tween
                         // early would leave the level without its result.
                         TweenPositionZ(world().Get<Tweens>(), lastCar->transform(), kDriveOffZ,
                                        kDriveOffSeconds)
                             .OnComplete([] { HoleManager::Instance->Win_Panel->SetActive(true); });
                     })
        .SetTarget(*this);
}

} // namespace sinkhole
