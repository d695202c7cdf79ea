#pragma once
// A world for the boss finale: the leaf world (tweens, physics, recorded sound, animation) with the
// shipped boss animations copied into its content root, the sound component with its three channels,
// a follow camera (a hurt player shakes it), a ground whose top is at y = 0, and a boss built as the
// shipped prefab builds it: root with BossAi and Damage, its own volume on a child, hidden body with
// the grip, the hammer on a body of its own, and the landing effect.
#include <filesystem>
#include <string>

#include "enemies/boss_ai.h"
#include "enemies/damage.h"
#include "enemies/weapon.h"
#include "pickups/leaf_fixture.h"
#include "player/camera_follow.h"
#include "source_paths.h"
#include "support/sound_component.h"

namespace sinkhole::test {

struct BossParts {
    BossAi* ai = nullptr;
    Damage* health = nullptr;
    Animator* animator = nullptr;
    BoxCollider* volume = nullptr;
    GameObject* body = nullptr;
    Transform* grip = nullptr;
    Weapon* weapon = nullptr;
    EnableCounter* landFx = nullptr;
};

struct BossWorld : LeafWorld {
    BossWorld() {
        const std::filesystem::path shipped =
            std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "../../levels/anim";
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().filename().string().rfind("boss", 0) == 0)
                std::filesystem::copy_file(entry.path(), root / "anim" / entry.path().filename());
        MakeSoundComponent(world, {"Player", "Prop", "Enemy"});
        GameObject& rig = world.CreateObject("CamRig");
        rigCam = &world.CreateObject("RigCam", &rig.transform()).transform();
        rig.AddComponent<CameraFollow>().ChildCamera = Ref<Transform>(rigCam);
        ground = &Ground();
        ground->SetSize({40, 1, 200}); // under the boss's whole walk
        const std::string clips =
            R"({"clips": [)"
            R"({"name": "Jump", "length": 0.1, "recipe": {"wave": "sine", "hz": 200}},)"
            R"({"name": "Land", "length": 0.1, "recipe": {"wave": "sine", "hz": 100}},)"
            R"({"name": "Footstep", "length": 0.1, "recipe": {"wave": "noise"}},)"
            R"({"name": "Swing", "length": 0.1, "recipe": {"wave": "noise"}},)"
            R"({"name": "SwingHeavy", "length": 0.1, "recipe": {"wave": "noise"}},)"
            R"({"name": "Hit", "length": 0.1, "recipe": {"wave": "square", "hz": 220}}]})";
        if (auto loaded = LoadClips(world.Get<Audio>(), clips, "boss clips"); !loaded)
            ADD_FAILURE() << loaded.error();
        folder.Write("anim/swing_counter.controller.json", R"({
  "triggers": ["Land", "Idle", "Lowercut", "Uppercut", "Dead"], "default": "Idle",
  "states": [ { "name": "Idle" }, { "name": "Swing", "clip": "anim/swing_counter.clip.json" } ],
  "transitions": [ { "from": "*", "to": "Swing", "trigger": "Lowercut", "duration": 0, "toSelf": true },
                   { "from": "*", "to": "Swing", "trigger": "Uppercut", "duration": 0, "toSelf": true } ] })");
        folder.Write("anim/swing_counter.clip.json",
                     R"({ "length": 0.05, "events": [ { "time": 0, "method": "Swung" } ] })");
    }

    /// The boss at `pos`, on the shipped controller unless another is named.
    BossParts Boss(Vec3 pos, const std::string& controller = "anim/boss.controller.json") {
        BossParts b;
        GameObject& o = world.CreateObject("Boss");
        o.SetTag("Boss");
        o.transform().SetPosition(pos);
        o.AddComponent<Rigidbody>().SetKinematic(true);
        b.animator = &o.AddComponent<Animator>();
        b.animator->controller = controller;
        b.ai = &o.AddComponent<BossAi>();
        b.health = &o.AddComponent<Damage>();

        GameObject& volume = world.CreateObject("Volume", &o.transform());
        b.volume = &volume.AddComponent<BoxCollider>();
        b.volume->SetTrigger(true);
        b.volume->SetCenter({0, 2.4f, -0.5f});
        b.volume->SetSize({8, 5.2f, 4});

        b.body = &world.CreateObject("Body", &o.transform());
        GameObject& arms = world.CreateObject("Arms", &b.body->transform());
        arms.transform().SetLocalPosition({0, 4.4f, 0});
        b.grip = &world.CreateObject("Grip", &arms.transform()).transform();
        b.grip->SetLocalPosition({0, -2.2f, 0});

        GameObject& hammer = world.CreateObject("Hammer", &o.transform());
        hammer.transform().SetLocalPosition({0, 4.3f, 0.95f});
        hammer.AddComponent<Rigidbody>().SetKinematic(true);
        BoxCollider& head = hammer.AddComponent<BoxCollider>();
        head.SetTrigger(true);
        head.SetEnabled(false);
        b.weapon = &hammer.AddComponent<Weapon>();
        b.weapon->_collider = Ref<Collider>(&head);

        GameObject& landFx = world.CreateObject("LandFx");
        landFx.SetActive(false); // counts from its first activation on
        b.landFx = &landFx.AddComponent<EnableCounter>();

        BossAi& ai = *b.ai;
        ai.BossAnim = Ref<Animator>(b.animator);
        ai.Weapon = Ref<Transform>(&hammer.transform());
        ai.WeaponHand = Ref<Transform>(b.grip);
        ai.Weapons.emplace_back(&head);
        ai._colliders.emplace_back(b.volume);
        ai.BossMesh = {Ref<GameObject>(b.body), Ref<GameObject>(&hammer)};
        ai.CombatSFX = {{"Swing"}, {"SwingHeavy"}};
        ai.LandSFX = {{"Jump"}, {"Land"}};
        ai.LandFX = Ref<GameObject>(&b.landFx->gameObject());
        ai.FootSteps = {"Footstep"};
        return b;
    }

    /// The player's body with its health, as the player prefab has it: a "Player" trigger on a child
    /// of a kinematic root.
    Damage& PlayerBody(Vec3 pos) {
        GameObject& player = world.CreateObject("Player");
        player.transform().SetPosition(pos);
        player.AddComponent<Rigidbody>().SetKinematic(true);
        GameObject& body = world.CreateObject("Body", &player.transform());
        body.SetTag("Player");
        BoxCollider& c = body.AddComponent<BoxCollider>();
        c.SetTrigger(true);
        c.SetCenter({0, 0.75f, 0});
        c.SetSize({1.6f, 1.5f, 1.6f});
        return body.AddComponent<Damage>();
    }

    size_t Count(const std::string& clip) const {
        size_t n = 0;
        for (const std::string& c : PlayedClips())
            n += c == clip;
        return n;
    }

    Transform* rigCam = nullptr;
    BoxCollider* ground = nullptr;
};

} // namespace sinkhole::test
