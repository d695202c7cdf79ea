/*
 * Moves one crowd enemy between standing, fleeing, falling and flying by setting flags and passing
 * the body between animator and ragdoll. `Dead` is the longest path: it stops the flee, recolours
 * the enemy, creates the fall tween, loosens the bones, cuts the ground contact and hangs the
 * enemy under the player. `RagdollActive` and `SetCollision` are shared steps that `Dead`,
 * `BossHitted` and `Fly` combine with different arguments. The player arrives by event and the
 * ground collider through `Dead`, so either may still be unset when another method runs.
 */
#include "enemies/enemy_ai.h"

#include "flow/finish_line.h"
#include "flow/game_events.h"
#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "player/player_movement.h"

namespace sinkhole {

void EnemyAI::Reflect(TypeBuilder<EnemyAI>& t) {
    t.Name("EnemyAI")
        .Field("m_animator", &EnemyAI::m_animator)
        .Required()
        .Field("MinFleeRotation", &EnemyAI::MinFleeRotation)
        .Field("MaxFleeRotation", &EnemyAI::MaxFleeRotation)
        .Field("Rotationduration", &EnemyAI::Rotationduration)
        .Field("RigRigidbodies", &EnemyAI::RigRigidbodies)
        .Field("GroundOffset", &EnemyAI::GroundOffset)
        .Field("RunSpeed", &EnemyAI::RunSpeed)
        .Field("FreeFallTorque", &EnemyAI::FreeFallTorque)
        .Field("Sitting", &EnemyAI::Sitting)
        .Field("DeathColor", &EnemyAI::DeathColor)
        .Field("m_Renderer", &EnemyAI::m_Renderer)
        .Required()
        .Field("bosscol", &EnemyAI::bosscol)
        .Field("force", &EnemyAI::force)
        .Field("moveDuration", &EnemyAI::moveDuration)
        .Method("BossHitted", &EnemyAI::BossHitted)
        .Method("KillTWeens", &EnemyAI::KillTWeens)
        .Method("RagdollActive", &EnemyAI::RagdollActive)
        .Method("Fly", &EnemyAI::Fly)
        .Method("SetChaos", &EnemyAI::SetChaos);
}

// The enemy hears only what is announced while it is enabled, so `Player` stays empty until an
// announcement falls in that time.
void EnemyAI::OnEnable() {
    PlayerMovement::DeliverPlayerInfo.Subscribe(this, &EnemyAI::ReceivePlayer);
    FinishLine::OnFInishLineCrossed.Subscribe(this, &EnemyAI::OnLineCrossed);
    game_events::OnEnemyDetected.Subscribe(this, &EnemyAI::OnKillZoneDetected);
}

void EnemyAI::OnDisable() {
    PlayerMovement::DeliverPlayerInfo.Unsubscribe(this, &EnemyAI::ReceivePlayer);
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &EnemyAI::OnLineCrossed);
    game_events::OnEnemyDetected.Unsubscribe(this, &EnemyAI::OnKillZoneDetected);
}

void EnemyAI::Start() {
    Transform& self = transform();
    StartPos = self.position();
    m_materials = m_Renderer->materials(); // this enemy's own copies: its colour changes stay its own
    // A sitting enemy leaves with its scene height in `StartPos`, and `SetCollision` later puts it
    // back at that height instead of `GroundOffset`.
    if (Sitting) {
        m_animator->Play("Sitting");
        return;
    }
    StartPos.y = GroundOffset;
    self.SetPosition(StartPos);
}

void EnemyAI::FixedUpdate() {
    if (!Flee) return;
    Transform& self = transform();
    // Forward follows the current yaw, so the sway bends the path. At speed 13 a step of 0.02 s
    // covers 0.26 units.
    self.SetPosition(self.position() + self.forward() * RunSpeed * world().time.deltaTime);
}

void EnemyAI::OnTriggerEnter(Collider& other) {
    static const TagId finishTag = InternTag("Finish");
    if (other.gameObject().CompareTag(finishTag) && !IsFlying) gameObject().SetActive(false);
}

void EnemyAI::SetChaos() {
    if (Flee) return;
    Flee = true;
    const int r = world().random.Range(MinFleeRotation, MaxFleeRotation);
    // The sway starts at the negative side: a draw of 20 sets -20 degrees, and the tween below
    // runs to +20 in `Rotationduration` seconds, then back. With the default bounds the draw is 10
    // to 29.
    ChaosRotation = static_cast<float>(-r);
    Transform& self = transform();
    self.SetEulerAngles(Vec3(0));
    const Vec3 p = self.position();
    self.SetPosition(Vec3(p.x, GroundOffset, p.z));
    // `Flee` is already set, so a flying enemy still moves forward in `FixedUpdate`, but with
    // heading 0, no sway and no run animation.
    if (IsFlying) return;
    // Swings the heading between -r and +r, forth and back, until the enemy dies or flies.
    YOYO = world()
               .Get<Tweens>()
               .To<float>([this] { return ChaosRotation; },
                          [this](float yaw) {
                              ChaosRotation = yaw;
                              transform().SetEulerAngles(Vec3(0, yaw, 0));
                          },
                          static_cast<float>(r), Rotationduration)
               .SetEase(Ease::Linear)
               .SetLoops(-1, LoopType::Yoyo)
               .SetTarget(*this);
    static const int runTrigger = Animator::StringToHash("Run");
    m_animator->SetTrigger(runTrigger);
}

void EnemyAI::Dead(Ref<Collider> Col) {
    GroundCollider = Col;
    if (IsDead) return;
    IsDead = true;
    // Clearing the flag ends the forward steps; the sway has to be killed as well, since it would
    // go on overwriting the rotation during the fall.
    Flee = false;
    if (YOYO.IsActive()) YOYO.Kill();
    ChangeColor();
    // The tween reads its start on its first update, after the re-parenting below: it carries the
    // enemy from where it is relative to the player to the player's origin.
    FreeFall = TweenLocalPosition(world().Get<Tweens>(), transform(), Vec3(0), moveDuration)
                   .SetEase(Ease::Linear)
                   .OnStart([this] { RandomFallforce(); })
                   .SetTarget(*this);
    RagdollActive(true);
    // Uses the `GroundCollider` stored at the top of this method, so that assignment has to come
    // first.
    SetCollision(false);
    transform().SetParent(Player.get(), true); // without a known player: a root, pulled to the origin
}

void EnemyAI::ChangeColor() {
    Tweens& tweens = world().Get<Tweens>();
    for (const MaterialPtr& material : m_materials) {
        // The callbacks hold the material weakly, so the tween does not keep it alive. Once the
        // material is gone, the getter returns a default colour and the setter does nothing.
        const std::weak_ptr<Material> weak = material;
        TweenColor(
            tweens,
            [weak] {
                const MaterialPtr m = weak.lock();
                return m ? m->color : Color{};
            },
            [weak](Color c) {
                if (const MaterialPtr m = weak.lock()) m->color = c;
            },
            DeathColor, 0.35f)
            .SetEase(Ease::Linear)
            .SetTarget(*this);
    }
}

// Runs when the fall tween starts, after `Dead` has loosened the bones; a kinematic bone would not
// turn. A bound of 5 on one axis gives a torque between -5 and 5 there.
void EnemyAI::RandomFallforce() {
    Random& random = world().random;
    for (const Ref<Rigidbody>& bone : RigRigidbodies) {
        // Drawn into locals because C++ does not fix the order in which arguments are evaluated;
        // inside the call the axes could take their random numbers in a different order.
        const float x = random.Range(-FreeFallTorque.x, FreeFallTorque.x);
        const float y = random.Range(-FreeFallTorque.y, FreeFallTorque.y);
        const float z = random.Range(-FreeFallTorque.z, FreeFallTorque.z);
        bone->AddTorque(Vec3(x, y, z), ForceMode::Impulse);
    }
}

void EnemyAI::RagdollActive(bool activestatus) {
    m_animator->SetEnabled(!activestatus);
    for (const Ref<Rigidbody>& bone : RigRigidbodies) {
        // Has to come before the push, or a bone that is only now being loosened would miss it.
        bone->SetKinematic(!activestatus);
        bone->AddForce(Vec3(0, -1, 0) * force, ForceMode::Impulse); // a kinematic bone ignores it
    }
}

void EnemyAI::SetCollision(bool status, Ref<Collider> /*GroundCol: the stored ground is used*/) {
    // Gathered afresh at each call, so colliders activated since the last one are included;
    // without the clearing, the entries would pile up.
    col.clear();
    GameObject& self = gameObject();
    for (Collider* c : self.GetComponents<Collider>())
        col.emplace_back(c);
    for (Transform* child : self.transform().children())
        for (Collider* c : child->gameObject().GetComponentsInChildren<Collider>())
            col.emplace_back(c);

    Physics& physics = world().Get<Physics>();
    Collider* ground = GroundCollider.get();
    // Stays null before a boss hit or without a `bosscol`, and the boss step in the loop is then
    // skipped.
    Collider* boss = BossHit ? bosscol.get() : nullptr;
    for (const Ref<Collider>& ref : col) {
        Collider& c = *ref;
        c.SetEnabled(true);
        // Each pass writes the same height again. As this sits inside the loop, an enemy without
        // colliders is not moved.
        if (!IsFlying) {
            const Vec3 p = transform().position();
            transform().SetPosition(Vec3(p.x, StartPos.y, p.z));
        }
        // `status` says whether to collide, while the physics call asks whether to ignore, hence
        // the negation: `Dead` passes false and the ground is ignored, `BossHitted` passes true
        // and contact returns.
        if (ground) physics.IgnoreCollision(*ground, c, !status);
        if (boss) physics.IgnoreCollision(*boss, c, true);
    }
}

void EnemyAI::BossHitted() {
    // Set before `SetCollision`, which reads it to decide whether `bosscol` is ignored.
    BossHit = true;
    RagdollActive(true);
    SetCollision(true);
}

void EnemyAI::Fly() {
    // Set before `SetCollision`, which would otherwise pull the enemy back to the height in
    // `StartPos`.
    IsFlying = true;
    FreeFall.Kill();
    YOYO.Kill();
    RagdollActive(false);
    SetCollision(true);
}

// The colour change runs on, because its tweens are not stored in a handle.
void EnemyAI::KillTWeens() {
    FreeFall.Kill(); // a missing or finished tween is skipped
    YOYO.Kill();
}

void EnemyAI::ReceivePlayer(PlayerMovement& player) {
    Player = Ref<Transform>(&player.transform());
}

void EnemyAI::OnLineCrossed() {
    gameObject().SetActive(false);
}

void EnemyAI::OnKillZoneDetected(Transform& t) {
    // The crowd compares the announced enemy with itself and takes no action on it.
    (void)t;
}

} // namespace sinkhole
