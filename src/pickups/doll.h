#pragma once
/// A battery toy on the track. Whatever enters its trigger volume stops the runner; the toy then takes
/// the collector's gathered things into its sockets as batteries, one every 0.1 s, each costing the
/// player one point of score (`OnRedusepoints`), comes to life (a rocket's flames light, a dancer
/// dances, a robot's or a helicopter's animation starts) and rises to a height of 30. When things are
/// left after its sockets are full, the runner goes on 2 s after the last step; when none are left
/// the runner stays stopped and the round is lost: the lose panel shows 3 s of real time later.
#include <vector>

#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Animator;
class Collector;

class Doll : public Component {
public:
    /// Raised once for every battery the toy's sequence moves into it, after the battery has left the
    /// collector's list.
    static inline Event<>& OnRedusepoints = game_events::OnRedusepoints;

    /// The toy's sockets, filled in list order.
    std::vector<Ref<GameObject>> batteriesPos;
    /// Whose gathered things become batteries: the collector's `instance`, taken on the first frame.
    Ref<Collector> collectorScript;
    /// The kinds of toy; each one that is set comes to life its own way.
    bool rocket = false;
    bool Robo = false;
    bool DanceChar = false;
    bool helicopter = false;
    /// The rocket's flames, activated in list order.
    std::vector<Ref<GameObject>> RocketFire;
    /// Enabled to start the robot's and the helicopter's animation.
    Ref<Animator> roboAnim;
    /// Receives the trigger "Dance".
    Ref<Animator> DanceAnim;
    Ref<Animator> helicopterAnim;
    /// Batteries moved into this toy.
    int i = 0;

    /// Starts the toy's battery sequence and brings the toy to life, if there is anything gathered.
    void BatteiesMoveSeq();
    /// Moves `battery` into the toy's socket `batteryPos`: it jumps there over 1 s.
    void BatteriesMoveDoll(GameObject& battery, GameObject& batteryPos);
    /// The end of the toy's sequence: with things left the runner goes on 2 s of real time later;
    /// with none the runner stays and the lose panel shows 3 s of real time later.
    void SplineFollowActivate();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<Doll>& t);

private:
    void BatteryStep();
    void ComeToLife();
    void RiseLater();
};

} // namespace sinkhole
