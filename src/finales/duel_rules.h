#pragma once
/// What the two sides of the robot duel share: the tap that drives a beat, the battery test that picks
/// the winning or the losing script, the scripts' moves and how a robot plays them, the hits, the health
/// bars and the breaking of a robot.
#include <array>
#include <cstdint>

#include "platform/anim/anim.h"
#include "platform/core/handle.h"

namespace sinkhole {

class Component;
class GameObject;
class Image;
class Input;
class ParticleEffect;

/// The primary mouse button went down in this frame, or (on a touch screen) the first touch began.
bool DuelTapped(const Input& input);

/// True when the player brought at least as many batteries to the finale as the final car has
/// sockets: `LastBattriesCount` of the registered collector against the round controller's
/// `finalBatteriesList`. Either single instance absent is a fault of the scene.
bool BatteriesEnough();

/// Takes this frame's tap, if there is one, for one side of the duel: the winning script's beat when the
/// batteries are enough, else the losing script's, each with the beat counter `click` as it was. The
/// first clears `Onclick` before the second looks at it, so one tap drives at most one beat; an unarmed
/// side counts nothing.
template <class Winning, class Losing>
void TakeBeat(const Input& input, int& click, bool& Onclick, Winning winning, Losing losing) {
    if (!DuelTapped(input)) return;
    if (BatteriesEnough() && Onclick) {
        const int c = click;
        Onclick = false;
        click = c + 1;
        winning(c);
    }
    if (!BatteriesEnough() && Onclick) {
        const int c = click;
        Onclick = false;
        click = c + 1;
        losing(c);
    }
}

/// Lowers a health bar's fill by `amount`, keeping it within 0 to 1.
void LowerFill(Image& bar, float amount);

/// One robot's move on a beat of the duel.
enum class DuelMove : uint8_t { Wait, Punch, Kick, Special };
/// The beats of a duel script; later taps are only counted.
inline constexpr int kDuelBeats = 10;
/// A robot's move on each beat of a script.
using DuelMoves = std::array<DuelMove, kDuelBeats>;
/// The winning robot's moves, whichever side it is: it punches, kicks, punches on 3, kicks on 5, punches
/// on 7 and ends with its special attack on 9. The losing robot answers on the even beats between.
inline constexpr DuelMoves kWinnerMoves = {DuelMove::Punch, DuelMove::Kick,   DuelMove::Wait, DuelMove::Punch,
                                           DuelMove::Wait,  DuelMove::Kick,   DuelMove::Wait, DuelMove::Punch,
                                           DuelMove::Wait,  DuelMove::Special};

/// The move of `moves` on beat `c`: `Wait` past the script's end.
DuelMove MoveOnBeat(const DuelMoves& moves, int c);

/// The clips' trigger ids of the duel's attacks.
inline constexpr int kPunchTrigger = Animator::StringToHash("Punch");
inline constexpr int kKickTrigger = Animator::StringToHash("Kick");

/// The animation controller on one side's robot (the side's own object); absent, a fault of the scene.
Animator& DuelAnimator(const Component& side);

/// The world's time scale set to `timeScale` and the attack's trigger set on the side's robot.
void DuelAttack(Component& side, float timeScale, int trigger);

/// Plays beat `c` of `moves` for one side: a punch or a kick at the side's attack time scale, or
/// `special()` for the special attack.
template <class Special>
void PlayDuelBeat(Component& side, const DuelMoves& moves, int c, float attackTimeScale, Special special) {
    switch (MoveOnBeat(moves, c)) {
    case DuelMove::Punch:
        return DuelAttack(side, attackTimeScale, kPunchTrigger);
    case DuelMove::Kick:
        return DuelAttack(side, attackTimeScale, kKickTrigger);
    case DuelMove::Special:
        return special();
    case DuelMove::Wait:
        return;
    }
}

/// The end of a beat for one side: time scale 1, and the side takes the next tap.
void EndDuelBeat(Component& side, bool& Onclick);

/// A hit on a robot: its reaction clip, one hit off its health bar, its hit effect.
void HitRobot(Animator& robot, int reaction, Image& bar, ParticleEffect& effect);

/// A robot breaks: its pieces show and its body's skinned mesh hides.
void BreakRobot(GameObject& pieces, GameObject& body);

/// Duel time scales.
inline constexpr float kPlayerAttackTimeScale = 0.6f;
inline constexpr float kEnemyAttackTimeScale = 0.8f;
inline constexpr float kSpecialAttackTimeScale = 0.8f;
inline constexpr float kImpactTimeScale = 0.5f;
/// One ordinary hit, and the breaking blow that ends a duel.
inline constexpr float kHitDamage = 0.1f;
inline constexpr float kBreakDamage = 0.5f;
/// The duel camera's field of view, zoomed out for a special attack and back.
inline constexpr float kZoomedFieldOfView = 95;
inline constexpr float kNormalFieldOfView = 60;

} // namespace sinkhole
