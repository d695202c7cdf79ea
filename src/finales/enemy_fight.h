#pragma once
/// The enemy's side of the robot duel, on the enemy robot next to its animation controller: the twin
/// of `TransformerFight`, enabled with it, counting the same taps by its own beat counter and picking
/// the same script by the same battery test. It plays the enemy's attacks, takes the hits they deal to
/// the player's robot, and ends a lost duel with `Player_Pieces`: the player's robot breaks, the enemy
/// cheers and the lose panel follows.
#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Image;
class ParticleEffect;

class EnemyFight : public Component {
public:
    /// Taps accepted so far: this side's beat counter.
    int click = 0;
    /// The next tap is accepted; set on the first frame, cleared by each accepted tap.
    bool Onclick = false;
    /// The player robot's animation controller.
    Ref<Animator> PlayerAnim;
    /// The player's health bar on the fight screen (fill 0 to 1).
    Ref<Image> PlayerBar;
    /// Played on every hit on the player's robot.
    Ref<ParticleEffect> PlayerHitEffect;
    /// The player robot's broken pieces.
    Ref<GameObject> PlayerPieces;
    /// The player robot's body; its skinned mesh is hidden when the robot breaks.
    Ref<GameObject> Bot;
    /// The duel camera (an object with a virtual camera) whose field of view zooms.
    Ref<GameObject> endCam;
    /// World position the enemy robot leaps to for its special attack.
    Vec3 EnemyLastMove{0};

    // Trigger ids, computed once for the class.
    static constexpr int Kick = Animator::StringToHash("Kick");
    static constexpr int Punch = Animator::StringToHash("Punch");
    static constexpr int HitOne = Animator::StringToHash("HitOne");
    static constexpr int HitTwo = Animator::StringToHash("HitTwo");
    static constexpr int SplAttack = Animator::StringToHash("SplAttack");

    // Called by the robots' animation clips.
    void PlayerHitOne();
    void PlayerHitTwo();
    /// Time scale 1; the next tap is accepted.
    void EnemyNormalScale();
    /// The lost duel's end: the player's robot breaks; 2 s of real time later the enemy cheers, and the
    /// lose panel comes 3 s after the break.
    void Player_Pieces();

    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<EnemyFight>& t);

private:
    void WinningBeat(int c);
    void LosingBeat(int c);
    void SpecialAttack();
};

} // namespace sinkhole
