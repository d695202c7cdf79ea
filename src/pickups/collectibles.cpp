#include "pickups/collectibles.h"

#include "pickups/magnet.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "player/player_movement.h"

namespace sinkhole {

void Collectibles::Reflect(TypeBuilder<Collectibles>& t) {
    t.Name("Collectibles")
        .Field("MagneticSpeed", &Collectibles::MagneticSpeed)
        .Field("Colliders", &Collectibles::Colliders)
        .Field("Collectable", &Collectibles::Collectable);
}

// Each subscription here has its counterpart in OnDisable with the same handler. A disabled item
// hears no announcements, so Player and Magnetism keep their last values.
void Collectibles::OnEnable() {
    PlayerMovement::DeliverPlayerInfo.Subscribe(this, &Collectibles::ReceivePlayer);
    Magnet::OnMagnetActive.Subscribe(this, &Collectibles::OnMagnetActive);
}

void Collectibles::OnDisable() {
    PlayerMovement::DeliverPlayerInfo.Unsubscribe(this, &Collectibles::ReceivePlayer);
    Magnet::OnMagnetActive.Unsubscribe(this, &Collectibles::OnMagnetActive);
}

void Collectibles::Start() {
    Rb = Ref<Rigidbody>(gameObject().GetComponent<Rigidbody>());
    Magnetism = false;
    // A collectable item is a free body from the start and rests on the ground.
    if (Collectable) Rb->SetKinematic(false);
}

// Rb is filled in by Start, which must have run before the hole calls this. The kinematic flag
// matters for an item still held in place: false on entry frees it, and on exit the test fails, so
// it stays free.
void Collectibles::CollectedItem(bool CollideStatus, Ref<Collider> groundCol) {
    // A free body is never made kinematic again here.
    if (Rb->isKinematic()) Rb->SetKinematic(CollideStatus);
    if (!Collectable) return;
    Collider* ground = groundCol.get();
    if (!ground) {
        world().log.Warning("Collectibles on '" + gameObject().name() +
                            "': no ground collider yet, the item keeps colliding with the ground");
        return;
    }
    Physics& physics = world().Get<Physics>();
    // The flag is inverted: entering passes false, so ignoring is switched on, and leaving passes
    // true, which restores contact. Colliders that no longer exist are skipped.
    for (const Ref<Collider>& c : Colliders)
        if (Collider* own = c.get()) physics.IgnoreCollision(*ground, *own, !CollideStatus);
}

void Collectibles::ReceivePlayer(PlayerMovement& player) {
    Player = Ref<Transform>(&player.transform());
}

void Collectibles::OnMagnetActive(bool activestatus) {
    Magnetism = activestatus;
    if (Magnetism) SitOutFixedUpdate(false);
}

void Collectibles::OnTriggerEnter(Collider& other) {
    static const TagId magnetTag = InternTag("Magnet");
    if (other.gameObject().CompareTag(magnetTag) && !Magnetism) {
        Magnetism = true;
        SitOutFixedUpdate(false);
    }
}

void Collectibles::FixedUpdate() {
    // Hundreds of items lie on a level and few are ever pulled: an item not pulled leaves the
    // physics steps until the magnet takes hold of it.
    if (!Magnetism) {
        SitOutFixedUpdate(true);
        return;
    }
    Transform* player = Player.get();
    if (!player) return; // the player has not announced itself yet
    Transform& self = transform();
    const Vec3 here = self.position();
    const Vec3 gap = player->position() - here;
    const float step = MagneticSpeed * world().time.deltaTime;
    // Horizontal only: the item keeps its height while it slides.
    self.SetPosition(here + Vec3(gap.x, 0, gap.z) * step);
}

} // namespace sinkhole
