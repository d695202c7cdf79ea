#pragma once
/// An item on the track that the hole can swallow and the magnet can pull. The hole releases it
/// (`CollectedItem`) so that it drops through the ground; while magnetised it slides horizontally
/// towards the player on every physics step. Its score comes from its `Destroyer`, not from here.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;
class Rigidbody;
class PlayerMovement;

class Collectibles : public Component {
public:
    /// Fraction of the remaining horizontal gap to the player closed per second of physics time.
    float MagneticSpeed = 5;
    /// The item is being pulled towards the player. Set through the magnet's calls below, which wake
    /// the item's FixedUpdate: an item not pulled sits the physics steps out.
    bool Magnetism = false;
    /// The player's transform, learned from the runner's announcement.
    Ref<Transform> Player;
    /// The item's own rigid body, looked up on the first frame.
    Ref<Rigidbody> Rb;
    /// The colliders whose contact with the ground is switched off over the hole and on again.
    std::vector<Ref<Collider>> Colliders;
    /// The item may pass through the ground; a scene can clear it.
    bool Collectable = true;

    /// Called by the hole: `CollideStatus` false when a "Collectible" collider of the item enters its
    /// mouth, true when it leaves. A kinematic body takes `CollideStatus` as its kinematic flag; a
    /// collectable item stops (false) or resumes (true) colliding with `groundCol`.
    void CollectedItem(bool CollideStatus, Ref<Collider> groundCol);

    /// Handler of the runner's announcement: keeps the runner's transform in `Player`.
    void ReceivePlayer(PlayerMovement& player);
    /// Handler of the magnet's announcement: copies `activestatus` into `Magnetism`.
    void OnMagnetActive(bool activestatus);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<Collectibles>& t);
};

} // namespace sinkhole
