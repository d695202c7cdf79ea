#pragma once
/// What the two sides of the robot duel share: the tap that drives a beat, the battery test that picks
/// the winning or the losing script, and the health bars.
#include "platform/core/handle.h"

namespace sinkhole {

class Image;
class Input;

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
