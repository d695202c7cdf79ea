#pragma once
/// A trigger volume that announces every enemy entering it (a collider with an `EnemyAI` on its
/// object or an ancestor), with the transform of the object that carries that `EnemyAI`.
#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class KillZone : public Component {
public:
    using OnEnemyDetection = Event<Transform&>;
    /// Raised with the entering enemy's transform; every `EnemyAI` listens.
    static inline OnEnemyDetection& OnEnemyDetected = game_events::OnEnemyDetected;

    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<KillZone>& t);
};

} // namespace sinkhole
