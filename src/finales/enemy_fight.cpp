/*
 * Turns taps into the enemy robot's moves, and the clips' callbacks into damage on the player's
 * robot. Update polls through TakeBeat, which clears Onclick and hands the old count to one of the
 * two scripts; this side then ignores taps until EnemyNormalScale arms it again. The world's time
 * scale is shared with the player's side, so the last write sets the speed for both robots.
 */
#include "finales/enemy_fight.h"

#include "finales/duel_rules.h"
#include "finales/duel_zoom.h"
#include "flow/finale_events.h"
#include "flow/hole_manager.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
constexpr float kLeapSeconds = 0.5f;
constexpr float kZoomSeconds = 0.5f;
constexpr float kCheerDelaySeconds = 2; // real time
const std::string kEnemyWin = "EnemyWin";
// When the player's robot wins, the enemy's answers: punches on 2 and 8, kicks on 4 and 6.
constexpr DuelMoves kLoserMoves = {DuelMove::Wait,  DuelMove::Wait, DuelMove::Punch, DuelMove::Wait,
                                   DuelMove::Kick,  DuelMove::Wait, DuelMove::Kick,  DuelMove::Wait,
                                   DuelMove::Punch, DuelMove::Wait};
} // namespace

// Clip events find the methods by these strings, so a rename here must be matched in the clips.
// Required() belongs to the field before it; EnemyLastMove has none and defaults to zero.
void EnemyFight::Reflect(TypeBuilder<EnemyFight>& t) {
    t.Name("EnemyFight")
        .Field("click", &EnemyFight::click)
        .Field("Onclick", &EnemyFight::Onclick)
        .Field("PlayerAnim", &EnemyFight::PlayerAnim)
        .Required()
        .Field("PlayerBar", &EnemyFight::PlayerBar)
        .Required()
        .Field("PlayerHitEffect", &EnemyFight::PlayerHitEffect)
        .Required()
        .Field("PlayerPieces", &EnemyFight::PlayerPieces)
        .Required()
        .Field("Bot", &EnemyFight::Bot)
        .Required()
        .Field("endCam", &EnemyFight::endCam)
        .Required()
        .Field("EnemyLastMove", &EnemyFight::EnemyLastMove)
        .Method("PlayerHitOne", &EnemyFight::PlayerHitOne)
        .Method("PlayerHitTwo", &EnemyFight::PlayerHitTwo)
        .Method("EnemyNormalScale", &EnemyFight::EnemyNormalScale)
        .Method("Player_Pieces", &EnemyFight::Player_Pieces);
}

void EnemyFight::Start() {
    Onclick = true;
}

void EnemyFight::Update() {
    TakeBeat(
        world().Get<Input>(), click, Onclick, [this](int c) { WinningBeat(c); },
        [this](int c) { LosingBeat(c); });
}

// Winning means that the player wins, so the enemy plays the loser's moves here. The player's side
// hides the tap prompt only in its losing script, so in this one it must be hidden here.
// kLoserMoves holds no Special, so the empty callback is never called.
void EnemyFight::WinningBeat(int c) {
    if (c == 0) {
        HoleManager::Instance->TapToFight->SetActive(false);
        world().log.Write("More");
    }
    PlayDuelBeat(*this, kLoserMoves, c, kEnemyAttackTimeScale, [] {});
}

void EnemyFight::LosingBeat(int c) {
    if (c == 0) world().log.Write("Less");
    PlayDuelBeat(*this, kWinnerMoves, c, kEnemyAttackTimeScale, [this] { SpecialAttack(); });
}

// At time scale 0.8 the 0.5 s zoom takes 0.5 / 0.8 = 0.625 s of real time. The camera stays zoomed
// out until Player_Pieces brings it back.
void EnemyFight::SpecialAttack() {
    World& w = world();
    Tweens& tweens = w.Get<Tweens>();
    w.time.timeScale = kSpecialAttackTimeScale;
    TweenPosition(tweens, transform(), EnemyLastMove, kLeapSeconds);
    DuelAnimator(*this).SetTrigger(SplAttack);
    ZoomDuelCamera(tweens, *endCam, kZoomedFieldOfView, kZoomSeconds);
}

void EnemyFight::PlayerHitOne() {
    HitRobot(*PlayerAnim, HitOne, *PlayerBar, *PlayerHitEffect);
}
void EnemyFight::PlayerHitTwo() {
    HitRobot(*PlayerAnim, HitTwo, *PlayerBar, *PlayerHitEffect);
}

void EnemyFight::EnemyNormalScale() {
    EndDuelBeat(*this, Onclick);
}

// The breaking blow takes 0.5 off the bar: after five 0.1 hits on a full bar, it goes from 0.5 to
// 0. The cheer and the zoom back start one second before the lose panel.
void EnemyFight::Player_Pieces() {
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::End);
    BreakRobot(*PlayerPieces, *Bot);
    PlayerHitEffect->Play();
    LowerFill(*PlayerBar, kBreakDamage);
    Tweens& tweens = world().Get<Tweens>();
    tweens
        .DelayedCall(kCheerDelaySeconds,
                     [this] {
                         ZoomDuelCamera(world().Get<Tweens>(), *endCam, kNormalFieldOfView, kZoomSeconds);
                         DuelAnimator(*this).SetTrigger(kEnemyWin);
                     })
        .SetTarget(*this);
    ShowLosePanelLater(*this);
}

} // namespace sinkhole
