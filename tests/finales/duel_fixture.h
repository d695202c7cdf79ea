#pragma once
// A world for the robot duel: the round controller with the fight screen, its panels, cameras and five
// battery sockets; the collector with the player's car and robot bodies; both robots with their duel
// components (disabled until `Begin`, as the battery finale leaves them), bodies, pieces, bars and hit
// effects. The robots' controllers declare every trigger and have no transitions, so a trigger that a
// beat sets stays set for the test to read.
#include <string>

#include "finales/enemy_fight.h"
#include "finales/transformer_fight.h"
#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/anim/anim.h"
#include "platform/camera/camera.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace sinkhole::test {

struct DuelWorld : TestWorld {
    static constexpr int kSockets = 5;
    TempFolder content{"sinkhole-duel"};

    explicit DuelWorld(int batteries) {
        InstallInput(world);
        InstallTweens(world);
        InstallCameras(world);
        content.Write(
            "anim/robot.controller.json",
            R"({"triggers": ["Transform", "Punch", "Kick", "SplAttack", "HitOne", "HitOneOpp", "HitTwo",
                                       "Death", "EnemyWin"], "states": [{"name": "Idle"}]})");
        InstallAnimation(world, content.path());

        HoleManager& rc = Object("Round").AddComponent<HoleManager>();
        rc.FightCanvas = Ref<GameObject>(&Object("FightCanvas"));
        rc.TapToFight = Ref<GameObject>(&Object("TapToFight", &rc.FightCanvas->transform()));
        rc.Win_Panel = Ref<GameObject>(&Object("Win_Panel"));
        rc.Lose_Panel = Ref<GameObject>(&Object("Lose_Panel"));
        rc.Win_Panel->SetActive(false);
        rc.Lose_Panel->SetActive(false);
        GameObject& endCam = Object("EndCam");
        rc.endCam = Ref<VirtualCamera>(&endCam.AddComponent<VirtualCamera>());
        rc.lastCam = Ref<VirtualCamera>(&Object("LastCam").AddComponent<VirtualCamera>());
        rc.lastCam->SetEnabled(false);
        for (int i = 0; i < kSockets; ++i)
            rc.finalBatteriesList.emplace_back(&Object("Socket" + std::to_string(i)));
        round = &rc;

        Collector& c = Object("Collector").AddComponent<Collector>();
        c.ScoreText = Ref<GameObject>(&Object("ScoreText"));
        c.Fillbar = Ref<GameObject>(&Object("Fillbar"));
        c.Car = Ref<SkinnedMeshRenderer>(&Object("CarBody").AddComponent<SkinnedMeshRenderer>());
        c.LastBattriesCount = batteries;
        collector = &c;

        GameObject& playerBot = Object("PlayerBot");
        playerAnim = &Robot(playerBot);
        GameObject& playerBody = Object("Body", &playerBot.transform());
        c.Bot = Ref<SkinnedMeshRenderer>(&playerBody.AddComponent<SkinnedMeshRenderer>());
        GameObject& enemyBot = Object("EnemyBot");
        enemyBot.transform().SetPosition(Vec3(0, 0, 6));
        enemyAnim = &Robot(enemyBot);
        GameObject& enemyBody = Object("Body", &enemyBot.transform());
        enemyBody.AddComponent<SkinnedMeshRenderer>();

        TransformerFight& p = playerBot.AddComponent<TransformerFight>();
        p.SetEnabled(false);
        p.enemyAnim = Ref<Animator>(enemyAnim);
        p.EnemyBar = Ref<Image>(&Object("EnemyBar").AddComponent<Image>());
        p.EnemyHitEffect = Ref<ParticleEffect>(&Object("EnemyHitFx").AddComponent<ParticleEffect>());
        p.BotEnemy = Ref<GameObject>(&enemyBody);
        p.Pieces = Ref<GameObject>(&Hidden("EnemyPieces"));
        p.endCam = Ref<GameObject>(&endCam);
        p.lastCar = Ref<GameObject>(&Hidden("LastCar"));
        p.lastCar->transform().SetPosition(Vec3(0, 0, 10));
        p.AttackMove = Vec3(0, 0, 3);
        p.PlayerLastMove = Vec3(0, 0, -1);
        p.EnemyPiecesMove = Vec3(0, 0, 12);
        player = &p;

        EnemyFight& e = enemyBot.AddComponent<EnemyFight>();
        e.SetEnabled(false);
        e.PlayerAnim = Ref<Animator>(playerAnim);
        e.PlayerBar = Ref<Image>(&Object("PlayerBar").AddComponent<Image>());
        e.PlayerHitEffect = Ref<ParticleEffect>(&Object("PlayerHitFx").AddComponent<ParticleEffect>());
        e.PlayerPieces = Ref<GameObject>(&Hidden("PlayerPieces"));
        e.Bot = Ref<GameObject>(&playerBody);
        e.endCam = Ref<GameObject>(&endCam);
        e.EnemyLastMove = Vec3(0, 0, 2);
        enemy = &e;
        Frames(1);
    }

    GameObject& Object(const std::string& name, Transform* parent = nullptr) {
        return world.CreateObject(name, parent);
    }
    GameObject& Hidden(const std::string& name) {
        GameObject& o = Object(name);
        o.SetActive(false);
        return o;
    }
    Animator& Robot(GameObject& o) {
        Animator& a = o.AddComponent<Animator>();
        a.controller = "anim/robot.controller.json";
        return a;
    }

    /// The duel begins as the battery finale starts it: both sides enabled, the fight screen and hint up.
    void Begin() {
        round->FightCanvas->SetActive(true);
        round->TapToFight->SetActive(true);
        player->SetEnabled(true);
        enemy->SetEnabled(true);
        Frames(1);
    }
    /// One press of the primary button, played in the next frame (and released in the one after).
    void Tap() {
        world.Get<Input>().PointerDown(Vec2(270, 480));
        Frames(1);
        world.Get<Input>().PointerUp();
        Frames(1);
    }
    /// What the robots' clips do at the end of a beat.
    void RearmBoth() {
        player->NormalScale();
        enemy->EnemyNormalScale();
    }
    /// The first trigger of `names` set on `a`, then cleared; "" when none is.
    static std::string TakeTrigger(Animator& a) {
        for (const char* name :
             {"Punch", "Kick", "SplAttack", "HitOne", "HitOneOpp", "HitTwo", "Death", "EnemyWin"})
            if (a.IsTriggerSet(Animator::StringToHash(name))) {
                a.ResetTrigger(name);
                return name;
            }
        return "";
    }
    float timeScale() const { return world.time.timeScale; }
    float Fov() const { return round->endCam->FieldOfView; }

    HoleManager* round = nullptr;
    Collector* collector = nullptr;
    Animator* playerAnim = nullptr;
    Animator* enemyAnim = nullptr;
    TransformerFight* player = nullptr;
    EnemyFight* enemy = nullptr;
};

} // namespace sinkhole::test
