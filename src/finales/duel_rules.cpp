/*
 * Implements the steps that both fight components build their beats from. The functions work on
 * the objects handed to them, except `BatteriesEnough`, which reads two single instances.
 */
#include "finales/duel_rules.h"

#include <algorithm>

#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/components.h"

namespace sinkhole {

bool DuelTapped(const Input& input) {
    if (input.GetMouseButtonDown(0)) return true;
    return input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began;
}

bool BatteriesEnough() {
    const Collector& collector = *Collector::instance;
    const HoleManager& round = *HoleManager::Instance;
    // Equality is enough: 5 batteries for 5 sockets picks the winning script, 4 the losing one.
    return collector.LastBattriesCount >= static_cast<int>(round.finalBatteriesList.size());
}

void LowerFill(Image& bar, float amount) {
    bar.fillAmount = std::clamp(bar.fillAmount - amount, 0.0f, 1.0f);
}

DuelMove MoveOnBeat(const DuelMoves& moves, int c) {
    // The range test comes before the cast, so a negative `c` cannot turn into a huge index; beat
    // 10 already gives `Wait`.
    return c >= 0 && c < kDuelBeats ? moves[static_cast<size_t>(c)] : DuelMove::Wait;
}

Animator& DuelAnimator(const Component& side) {
    return *Ref<Animator>(side.gameObject().GetComponent<Animator>());
}

void DuelAttack(Component& side, float timeScale, int trigger) {
    side.world().time.timeScale = timeScale;
    DuelAnimator(side).SetTrigger(trigger);
}

void EndDuelBeat(Component& side, bool& Onclick) {
    // The time scale belongs to the world, so when both sides end the same beat the second call
    // changes nothing.
    side.world().time.timeScale = 1;
    Onclick = true;
}

void HitRobot(Animator& robot, int reaction, Image& bar, ParticleEffect& effect) {
    robot.SetTrigger(reaction);
    LowerFill(bar, kHitDamage);
    effect.Play();
}

void BreakRobot(GameObject& pieces, GameObject& body) {
    pieces.SetActive(true);
    // Only the renderer is switched off; the body object itself stays active.
    Ref<SkinnedMeshRenderer>(body.GetComponent<SkinnedMeshRenderer>())->SetEnabled(false);
}

} // namespace sinkhole
