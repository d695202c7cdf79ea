#pragma once
/// The player's side of the robot duel, on the player's robot next to its animation controller. The
/// battery finale enables it together with the enemy's side; from then on every accepted tap is one
/// beat: the player's robot punches, kicks or leaps into its special attack as the winning or the
/// losing script says (the battery test picks the script on every tap). The robots' animation clips
/// call back to deal the hits on the enemy, to set the time scale and to re-arm the tap; a won duel
/// ends with `EnemyPieces`: the enemy robot breaks apart and the player's car drives off to the win
/// panel.
#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Image;
class ParticleEffect;

class TransformerFight : public Component {
public:
    /// Taps accepted so far: the beat counter.
    int click = 0;
    /// The next tap is accepted; set on the first frame, cleared by each accepted tap.
    bool Onclick = false;
    /// The enemy robot's animation controller; its object is the enemy robot.
    Ref<Animator> enemyAnim;
    /// The enemy's health bar on the fight screen (fill 0 to 1).
    Ref<Image> EnemyBar;
    /// Played on every hit on the enemy.
    Ref<ParticleEffect> EnemyHitEffect;
    /// The enemy robot's body; its skinned mesh is hidden when the robot breaks.
    Ref<GameObject> BotEnemy;
    /// The enemy robot's broken pieces, shown when it breaks.
    Ref<GameObject> Pieces;
    /// The duel camera (an object with a virtual camera) whose field of view zooms for the special attack.
    Ref<GameObject> endCam;
    /// The player's car that drives away after a won duel.
    Ref<GameObject> lastCar;
    /// World positions: where the robot leaps for the special attack, where it returns, and where the
    /// broken enemy robot is knocked.
    Vec3 AttackMove{0};
    Vec3 PlayerLastMove{0};
    Vec3 EnemyPiecesMove{0};

    // Trigger ids, computed once for the class.
    static constexpr int Kick = Animator::StringToHash("Kick");
    static constexpr int Punch = Animator::StringToHash("Punch");
    static constexpr int SplAttack = Animator::StringToHash("SplAttack");
    static constexpr int HitOne = Animator::StringToHash("HitOne");
    static constexpr int HitOneOpp = Animator::StringToHash("HitOneOpp");
    static constexpr int HitTwo = Animator::StringToHash("HitTwo");
    static constexpr int Death = Animator::StringToHash("Death");

    // Called by the robots' animation clips.
    void EnemyHitOne();
    void EnemyHitOneOpp();
    void EnemyHitTwo();
    /// Time scale 1; the next tap is accepted.
    void NormalScale();
    /// Time scale 0.5.
    void TimeScale();
    /// The won duel's end: the enemy robot is knocked away and breaks; 6.5 s of real time later the
    /// player's car drives off, and the win panel follows when it arrives.
    void EnemyPieces();

    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<TransformerFight>& t);

private:
    void WinningBeat(int c);
    void LosingBeat(int c);
    void SpecialAttack();
};

} // namespace sinkhole
