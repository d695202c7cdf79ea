#pragma once
// A world for the battery finale: the round controller with the final car's sockets and the
// batteries' start spot, the collector with the car's door in its frame and both robots, the duel
// screen and cameras, and gathered things waiting in the collector's list. The duel components are
// written elsewhere; stand-ins declared under their scene names show when the finale enables them.
#include <string>
#include <vector>

#include "flow/hole_manager.h"
#include "hole_fixture.h"
#include "pickups/collector.h"
#include "platform/camera/camera.h"
#include "platform/tween/scene_tween.h"
#include "support/temp_folder.h"

namespace sinkhole::test {

/// Stand-in for a duel component: enabled by name, it records the unscaled time of each enable.
struct DuelStandIn : Component {
    // Holds absolute world times, so tests subtract their own start, as in `enabledAt[n] - start`.
    std::vector<double> enabledAt;
    void OnEnable() override { enabledAt.push_back(world().time.unscaledTime); }
};
struct TransformerFightStandIn : DuelStandIn {
    static void Reflect(TypeBuilder<TransformerFightStandIn>& t) { t.Name("TransformerFight"); }
};
struct EnemyFightStandIn : DuelStandIn {
    static void Reflect(TypeBuilder<EnemyFightStandIn>& t) { t.Name("EnemyFight"); }
};

struct FinaleWorld : HoleWorld {
    TempFolder content{"sinkhole-battery-finale"};

    // With 0 the socket list stays empty, but the car and its door are still built. A test for a
    // level without a car therefore also has to reset BatteryDoor.
    explicit FinaleWorld(int sockets = 5) {
        InstallCameras(world);
        // The file has to declare both triggers that tests ask about, "Transform" for the robots
        // and "Dance" for the dancing toy.
        content.Write("anim/bot.controller.json",
                      R"({"triggers": ["Transform", "Dance"], "states": [{"name": "Idle"}]})");
        InstallAnimation(world, content.path());
        scaler = &Scaler();
        runner = &Runner();
        Sound({"Shot"});

        round = &Object("HoleManager").AddComponent<HoleManager>();
        round->Lose_Panel = Ref<GameObject>(&Object("LosePanel"));
        round->Lose_Panel->SetActive(false);
        round->emptyobjectPosi = Ref<GameObject>(&Object("BatteryStart"));
        round->emptyobjectPosi->transform().SetPosition(Vec3(0, 2, 10));
        car = &Object("FinalCar");
        car->transform().SetPosition(Vec3(0, 0, 30));
        for (int k = 0; k < sockets; ++k) {
            GameObject& s = Object("Socket" + std::to_string(k), "Untagged", &car->transform());
            // Centres five sockets on the car, with x running from -2 to 2. The half scale makes
            // it visible that a thing takes over its socket's scale.
            s.transform().SetLocalPosition(Vec3(static_cast<float>(k) - 2, 1, 0));
            s.transform().SetLocalScale(Vec3(0.5f));
            round->finalBatteriesList.emplace_back(&s);
        }
        round->FightCanvas = Ref<GameObject>(&Object("FightCanvas"));
        round->TapToFight = Ref<GameObject>(&Object("TapToFight"));
        round->FightCanvas->SetActive(false);
        round->TapToFight->SetActive(false);
        round->startCam = Ref<VirtualCamera>(&Object("StartCam").AddComponent<VirtualCamera>());
        VirtualCamera& end = Object("EndCam").AddComponent<VirtualCamera>();
        // Starts opposite to the start camera, so that the swap at the beginning of the duel can
        // be seen on both.
        end.SetEnabled(false);
        round->endCam = Ref<VirtualCamera>(&end);

        GameObject& c = Object("Collector");
        collector = &c.AddComponent<Collector>();
        Collector& k = *collector;
        k._collider = Ref<Collider>(&Collide<BoxCollider>(c, Vec3(6, 2, 6), true));
        k.ScoreText = Ref<GameObject>(&Object("ScoreText"));
        k.Fillbar = Ref<GameObject>(&Object("Fillbar"));
        k.SuckFX = Ref<GameObject>(&Object("SuckFX"));
        k.ShootFX = Ref<GameObject>(&Object("ShootFX"));
        k.ShootSFX = {"Shot"};
        frame = &Object("DoorFrame", "Untagged", &car->transform());
        // The car stands at z 30, so the frame's world z is 28, the number the timetable test adds
        // 10 to.
        frame->transform().SetLocalPosition(Vec3(0, 1, -2));
        k.BatteryDoor = Ref<GameObject>(&Object("BatteryDoor", "Untagged", &frame->transform()));
        k.DoorBattery = Vec3(3, 1, -2);
        // The enemy robot starts at (4, 0, 50), so reaching this point is a move of 10 along z
        // alone.
        k.EnemyMove = Vec3(4, 0, 40);
        k.Car = Ref<SkinnedMeshRenderer>(&Object("Car").AddComponent<SkinnedMeshRenderer>());
        k.Bot = Ref<SkinnedMeshRenderer>(&Object("Bot").AddComponent<SkinnedMeshRenderer>());
        k.EnemyCar = Ref<SkinnedMeshRenderer>(&Object("EnemyCar").AddComponent<SkinnedMeshRenderer>());
        k.EnemyBot = Ref<SkinnedMeshRenderer>(&Object("EnemyBot").AddComponent<SkinnedMeshRenderer>());
        k.Bot->SetEnabled(false);
        k.EnemyBot->SetEnabled(false);
        Animator& rig = Object("Rig").AddComponent<Animator>();
        rig.controller = "anim/bot.controller.json";
        k.TransformToBot = Ref<Animator>(&rig);
        GameObject& enemyRobot = Object("EnemyRobot");
        enemyRobot.transform().SetPosition(Vec3(4, 0, 50));
        Animator& enemyRig = enemyRobot.AddComponent<Animator>();
        enemyRig.controller = "anim/bot.controller.json";
        enemyRig.SetEnabled(false);
        k.EnemyToBot = Ref<Animator>(&enemyRig);
        enemyFight = &enemyRobot.AddComponent<EnemyFightStandIn>();
        enemyFight->SetEnabled(false);
        k.FightPlayer = Ref<GameObject>(&Object("FightPlayer"));
        playerFight = &k.FightPlayer->AddComponent<TransformerFightStandIn>();
        playerFight->SetEnabled(false);
        playerFight->enabledAt.clear();
        enemyFight->enabledAt.clear();
        Frames(1);
    }

    /// `n` gathered things: hidden bodies with a collider, in the collector's list.
    std::vector<GameObject*> Gathered(int n) {
        std::vector<GameObject*> out;
        for (int k = 0; k < n; ++k) {
            GameObject& o = Object("Thing" + std::to_string(k), "Collectible");
            o.transform().SetPosition(Vec3(0, -5, 0));
            o.AddComponent<Rigidbody>();
            Collide<BoxCollider>(o, Vec3(0.4f));
            o.SetActive(false);
            // Filled directly, so no trigger entry, score or sound is involved. The order matches
            // the returned vector, which lets tests pair thing n with socket n.
            collector->CollectedItems.emplace_back(&o.transform());
            out.push_back(&o);
        }
        return out;
    }

    /// Runs until `seconds` of unscaled time after `start`, frame by frame, calling `each` per frame.
    template <class F> void RunUntil(double start, double seconds, F&& each) {
        // The time is tested before each step, so the run ends on the first frame at or past the
        // target and can overshoot by part of a frame. A target already reached runs no frame at
        // all. Passing the same start to successive calls keeps overshoots from adding up.
        while (world.time.unscaledTime < start + seconds) {
            Frames(1);
            each();
        }
    }

    PlayerScaler* scaler = nullptr;
    PlayerMovement* runner = nullptr;
    HoleManager* round = nullptr;
    Collector* collector = nullptr;
    GameObject* car = nullptr;
    GameObject* frame = nullptr;
    TransformerFightStandIn* playerFight = nullptr;
    EnemyFightStandIn* enemyFight = nullptr;
};

} // namespace sinkhole::test
