#pragma once
/// The robots' clips re-arm both sides of the duel at the end of every beat, so that the two beat
/// counters stay in step. A clip event calls the named method on the components of the animated robot
/// only, so each robot carries a link to the other side's re-arm:
///   - `RearmEnemyFight` on the player's robot answers `EnemyNormalScale` for the enemy's side;
///   - `RearmTransformerFight` on the enemy's robot answers `NormalScale` for the player's side.
/// A clip on either robot then ends a beat with both events, `NormalScale` and `EnemyNormalScale`.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class EnemyFight;
class TransformerFight;

class RearmEnemyFight : public Component {
public:
    /// The enemy's side, on the other robot.
    Ref<EnemyFight> EnemySide;
    void EnemyNormalScale();
    static void Reflect(TypeBuilder<RearmEnemyFight>& t);
};

class RearmTransformerFight : public Component {
public:
    /// The player's side, on the other robot.
    Ref<TransformerFight> PlayerSide;
    void NormalScale();
    static void Reflect(TypeBuilder<RearmTransformerFight>& t);
};

} // namespace sinkhole
