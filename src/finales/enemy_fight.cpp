#include "finales/enemy_fight.h"

#include "finales/duel_rules.h"
#include "finales/duel_zoom.h"
#include "flow/hole_manager.h"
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
constexpr float kCheerDelaySeconds = 2;     // real time
constexpr float kLosePanelDelaySeconds = 3; // real time
const std::string kEnemyWin = "EnemyWin";
} // namespace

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

void EnemyFight::WinningBeat(int c) {
    switch (c) {
    case 0:
        HoleManager::Instance->TapToFight->SetActive(false);
        world().log.Write("More");
        break;
    case 2:
    case 8:
        Attack(Punch);
        break;
    case 4:
    case 6:
        Attack(Kick);
        break;
    default:
        break; // the player attacks, or the duel is over
    }
}

void EnemyFight::LosingBeat(int c) {
    switch (c) {
    case 0:
        world().log.Write("Less");
        Attack(Punch);
        break;
    case 3:
    case 7:
        Attack(Punch);
        break;
    case 1:
    case 5:
        Attack(Kick);
        break;
    case 9:
        SpecialAttack();
        break;
    default:
        break; // the player attacks, or the duel is over
    }
}

void EnemyFight::Attack(int trigger) {
    world().time.timeScale = kEnemyAttackTimeScale;
    Own().SetTrigger(trigger);
}

void EnemyFight::SpecialAttack() {
    World& w = world();
    Tweens& tweens = w.Get<Tweens>();
    w.time.timeScale = kSpecialAttackTimeScale;
    TweenPosition(tweens, transform(), EnemyLastMove, kLeapSeconds);
    Own().SetTrigger(SplAttack);
    ZoomDuelCamera(tweens, *endCam, kZoomedFieldOfView, kZoomSeconds);
}

void EnemyFight::HitPlayer(int reaction) {
    PlayerAnim->SetTrigger(reaction);
    PlayerHitEffect->Play();
    LowerFill(*PlayerBar, kHitDamage);
}

void EnemyFight::PlayerHitOne() {
    HitPlayer(HitOne);
}
void EnemyFight::PlayerHitTwo() {
    HitPlayer(HitTwo);
}

void EnemyFight::EnemyNormalScale() {
    world().time.timeScale = 1;
    Onclick = true;
}

void EnemyFight::Player_Pieces() {
    PlayerPieces->SetActive(true);
    PlayerHitEffect->Play();
    LowerFill(*PlayerBar, kBreakDamage);
    Ref<SkinnedMeshRenderer>(Bot->GetComponent<SkinnedMeshRenderer>())->SetEnabled(false);
    Tweens& tweens = world().Get<Tweens>();
    tweens
        .DelayedCall(kCheerDelaySeconds,
                     [this] {
                         ZoomDuelCamera(world().Get<Tweens>(), *endCam, kNormalFieldOfView, kZoomSeconds);
                         Own().SetTrigger(kEnemyWin);
                     })
        .SetTarget(*this);
    tweens.DelayedCall(kLosePanelDelaySeconds, [] { HoleManager::Instance->Lose_Panel->SetActive(true); })
        .SetTarget(*this);
}

Animator& EnemyFight::Own() const {
    return *Ref<Animator>(gameObject().GetComponent<Animator>());
}

} // namespace sinkhole
