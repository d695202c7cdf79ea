#pragma once
/// The suction device below the hole. What falls through the hole lands in its trigger volume: each
/// thing with a `Destroyer` gives its score, is hidden and is kept in `CollectedItems`, the player's
/// ammunition. At the finish line it stops gathering and swaps its score display for a fill bar. The
/// scenes bind `Shoot` and `Autoshootfun` to controls; when the ammunition is used up the player's car
/// and the enemy's car turn into robots. At the finish line the gathered things also serve as
/// batteries: they jump one by one into the final car's sockets, the car opens and the robot duel
/// begins. The last collector created is the one `instance` holds.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Animator;
class Collider;
class SceneTween;
class SkinnedMeshRenderer;

class Collector : public Component {
public:
    /// The collector of the loaded level: the last one created.
    static inline Ref<Collector> instance;

    /// How many things the collector has taken in this level (the run report's `collected`); shots and
    /// bombs do not lower it.
    int TakenIn = 0;
    /// Gathered things in the order of gathering (front = first), each a hidden scene object. Shrunk
    /// by shots, by a bomb in the hole (its last entry) and by battery moves (from the front).
    std::vector<Ref<Transform>> CollectedItems;
    /// Still gathering; cleared at the finish line.
    bool Collectable = true;
    /// The collector's own trigger volume; disabled at the finish line.
    Ref<Collider> _collider;
    /// Where a shot starts.
    Ref<Transform> ShootPoint;
    /// Restarted (deactivated, reactivated) on every automatic shot and every battery move.
    Ref<GameObject> ShootFX;
    /// All restarted on every gathered thing.
    std::vector<Ref<GameObject>> CollectFX;
    /// Hidden at the finish line.
    Ref<GameObject> SuckFX;
    /// Shown on the first frame, hidden at the finish line.
    Ref<GameObject> ScoreText;
    /// Hidden on the first frame, shown at the finish line.
    Ref<GameObject> Fillbar;
    /// Played on the "Player" channel for every collider that enters while gathering.
    SoundClip CollectSFX;
    /// Played on the "Player" channel for every automatic shot and every battery move.
    SoundClip ShootSFX;

    // The robot transformation.
    Ref<SkinnedMeshRenderer> Car;
    Ref<SkinnedMeshRenderer> Bot;
    Ref<SkinnedMeshRenderer> EnemyCar;
    Ref<SkinnedMeshRenderer> EnemyBot;
    /// Receives the trigger "Transform".
    Ref<Animator> TransformToBot;
    /// Enabled to start the enemy's transformation.
    Ref<Animator> EnemyToBot;
    /// A tween of the player's robot configured in the scene; only started here.
    Ref<SceneTween> PlayerBot;
    /// Objects carrying the running and the final virtual camera.
    Ref<GameObject> PlayerCam;
    Ref<GameObject> FinalCam;

    // The final battery sequence.
    /// The final car's battery door; its parent is the door's frame. A level without one (a boss
    /// level) has no car to open.
    Ref<GameObject> BatteryDoor;
    /// Local position to which the door frame slides.
    Vec3 DoorBattery{0};
    /// World position to which the enemy's robot moves when the duel starts.
    Vec3 EnemyMove{0};
    /// Carries the player's duel component ("TransformerFight").
    Ref<GameObject> FightPlayer;
    /// The number of gathered things when the finish line was crossed; the duels compare it with the
    /// number of sockets.
    int LastBattriesCount = 0;
    /// Steps of the final battery sequence taken so far: the index of the next socket.
    int i = 0;

    /// Fires the first gathered thing from `ShootPoint`; once the list runs empty the robot
    /// transformation follows 1.5 s of real time later. An empty list is ignored.
    void Shoot();
    /// Fires the gathered things one after the other, 0.1 s apart, keeping the last one back; 1.5 s of
    /// real time after reaching it the final camera takes over and the robot transformation runs.
    void Autoshootfun();
    /// Handler of the finish event: stops gathering and shows the fill bar.
    void Shootable();
    /// Handler of the ground announcement; the collector needs nothing from it.
    void RecieveGround(Collider& ground);
    /// The six steps that turn both cars into robots (also run by the battery finale).
    void RobotTransformation();
    /// The final battery sequence: one step every 0.1 s, each moving the first gathered thing into
    /// the next socket of the round controller's `finalBatteriesList`; the first step that finds the
    /// things or the sockets run out opens the car, and the steps after it do nothing more. Started
    /// by the finish line, also while the collector is disabled.
    void FinalBatteriesMoveSeq();
    /// Moves `battery` (a gathered thing) into `batteryPos` (a socket): it jumps there from where it
    /// stands over 1 s, takes the socket's scale and lights its first child's effect on arrival.
    void BatteryMoveFun(GameObject& battery, GameObject& batteryPos);
    /// Opens the final car (door up and away, frame aside, turned and pushed back), then starts the
    /// duel: cameras, the robot transformation, the fight screen, the enemy's robot walking in and
    /// both duel components enabled. Does nothing when the collector has no battery door or the door
    /// no frame.
    void FinalCarOpen();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<Collector>& t);

private:
    void AutoShootStep();
    void OnFinalBatteriesDue();
    void FinalBatteryStep();
    void DuelBegins();
    void DuelFightersIn();
    void FinalCameraAndTransform();
    void TransformAndStartBot();
    void PlayPlayerSound(const SoundClip& clip);

    /// The final battery sequence has started the car opening; its later steps open nothing more.
    bool carOpening_ = false;
};

} // namespace sinkhole
