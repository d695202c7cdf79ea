#pragma once
/// The mouth of the hole the player carries along the track. Its trigger volume decides what starts to
/// fall: collectibles and enemies over it stop colliding with the ground and drop into the collector
/// below, a bomb explodes and costs the last gathered thing and some score, a saw loses the round. The
/// visible hole gets a short punch of its scale each time an enemy leaves the mouth. The mouth closes
/// for good at the finish line.
#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;
class ParticleEffect;

class Core : public Component {
public:
    /// Raised when a bomb enters the mouth, after the bomb went down and the last gathered thing was
    /// taken from the collector. The player's growth takes score away on it.
    static inline Event<>& Bombevent = game_events::Bombevent;

    /// The hole's own trigger volume; disabled at the finish line.
    Ref<Collider> CoreCollider;
    /// The ground's collider, learnt from the ground's announcement; empty until then.
    Ref<Collider> GroundCollider;
    /// The visible hole whose local scale is punched.
    Ref<GameObject> Hole;
    /// Played when an enemy enters.
    Ref<ParticleEffect> IntoHole;
    /// Played when a bomb or a saw enters.
    Ref<ParticleEffect> BombEffect;
    /// Cleared when an enemy enters, set when one leaves; the scale punch waits for it.
    bool canScale = false;

    /// Handler of the ground announcement: keeps the ground's collider.
    void RecieveGround(Collider& ground);
    /// Handler of the finish event: disables `CoreCollider`.
    void OnFinishLine();
    /// Snaps `hole` to unit scale and punches its x and z by a quarter of the scale it had, over
    /// 0.25 s; does nothing while `canScale` is clear.
    void StartPunchScale(GameObject& hole);

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    static void Reflect(TypeBuilder<Core>& t);

private:
    void LoseRound();
};

} // namespace sinkhole
