#pragma once
/// The score of a thing that the collector can take in: when the collector gathers it, it hands its
/// points and growth to the player's growth component once, stops the tweens of a swallowed enemy, and
/// hides its object (which then waits in the collector's list).
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class EnemyAI;

class Destroyer : public Component {
public:
    /// Score added when gathered.
    float Points = 10;
    /// Growth points added when gathered.
    float Scale = 10;
    /// On an enemy that can be gathered, that enemy's component; its fall and sway tweens are stopped.
    Ref<EnemyAI> enemeyAI;
    /// Set once the thing has been gathered; nothing clears it within a level.
    bool Used = false;

    /// Gives the score (once), stops the enemy's tweens, and deactivates this object. Called by the
    /// collector when a collider of this object or of a descendant enters its volume.
    void DestroyIt();

    static void Reflect(TypeBuilder<Destroyer>& t);
};

} // namespace sinkhole
