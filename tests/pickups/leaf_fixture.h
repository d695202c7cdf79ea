#pragma once
// A world for the run's pickups and crowd: input, tweens, physics with the runner's gravity, recorded
// sound and an animation module over a content root holding a small enemy controller ("Idle",
// "Sitting", "Run" on the trigger "Run"). Builders make bodies, colliders and the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "enemies/enemy_ai.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "player/player_movement.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace sinkhole::test {

/// Counts its enables and disables: an effect object restarted by deactivating and reactivating it.
class EnableCounter : public Component {
public:
    int enables = 0;
    int disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

struct LeafWorld : TestWorld {
    LeafWorld() {
        input = &InstallInput(world);
        tweens = &InstallTweens(world);
        physics = &InstallPhysics(world, {.gravity = {0, -49, 0}});
        InstallAudio(world);
        folder.Write("anim/enemy.controller.json", R"({
  "triggers": ["Run"], "default": "Idle",
  "states": [ { "name": "Idle" }, { "name": "Sitting" }, { "name": "Run" } ],
  "transitions": [ { "from": "*", "to": "Run", "trigger": "Run", "duration": 0 } ] })");
        InstallAnimation(world, root);
    }
    /// A wide static ground box whose top is at y = 0.
    BoxCollider& Ground() {
        GameObject& g = world.CreateObject("Ground");
        g.SetTag("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        BoxCollider& c = g.AddComponent<BoxCollider>();
        c.SetSize({40, 1, 40});
        return c;
    }
    /// A unit box at `pos`, with a rigid body when `body` is set.
    GameObject& Box(const std::string& name, Vec3 pos, bool body = true, bool kinematic = false) {
        GameObject& o = world.CreateObject(name);
        o.transform().SetPosition(pos);
        o.AddComponent<BoxCollider>();
        if (body) o.AddComponent<Rigidbody>().SetKinematic(kinematic);
        return o;
    }
    /// A trigger box of `size` at `pos`, tagged `tag`, with a kinematic body so that it reports.
    GameObject& Volume(const std::string& name, Vec3 pos, Vec3 size, const std::string& tag = "Untagged") {
        GameObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.transform().SetPosition(pos);
        BoxCollider& c = o.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(true);
        o.AddComponent<Rigidbody>().SetKinematic(true);
        return o;
    }
    /// A runner that announces itself on its first frame; its follower stays unset.
    PlayerMovement& Player(Vec3 pos) {
        GameObject& o = world.CreateObject("Player");
        o.SetTag("Player");
        o.transform().SetPosition(pos);
        return o.AddComponent<PlayerMovement>();
    }
    /// A crowd enemy at `pos`: a collider of its own (the one the hole and the volumes see), renderer
    /// with one shared material, animator on the enemy controller, and a ragdoll of two bones
    /// (kinematic bodies with box colliders) joined to the hips.
    EnemyAI& Enemy(const std::string& name, Vec3 pos) {
        GameObject& o = world.CreateObject(name);
        o.SetTag("Enemy");
        o.transform().SetPosition(pos);
        o.AddComponent<BoxCollider>().SetSize({0.6f, 0.2f, 0.6f});
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterials({Materials(world).Define("EnemySkin", Color{1, 1, 1, 1})});
        Animator& a = o.AddComponent<Animator>();
        a.controller = "anim/enemy.controller.json";
        EnemyAI& e = o.AddComponent<EnemyAI>();
        e.m_Renderer = Ref<Renderer>(&r);
        e.m_animator = Ref<Animator>(&a);
        Rigidbody* previous = nullptr;
        for (const char* boneName : {"Hips", "Head"}) {
            GameObject& bone =
                world.CreateObject(boneName, previous ? &previous->transform() : &o.transform());
            bone.transform().SetLocalPosition({0, previous ? 0.6f : 0.5f, 0});
            bone.AddComponent<BoxCollider>().SetSize({0.4f, 0.5f, 0.4f});
            Rigidbody& body = bone.AddComponent<Rigidbody>();
            body.SetKinematic(true);
            if (previous) bone.AddComponent<PointJoint>().connectedBody = Ref<Rigidbody>(previous);
            e.RigRigidbodies.emplace_back(&body);
            previous = &body;
        }
        return e;
    }
    /// An object that counts how often it is (re)activated.
    EnableCounter& Effect(const std::string& name) {
        return world.CreateObject(name).AddComponent<EnableCounter>();
    }

    Input* input = nullptr;
    Tweens* tweens = nullptr;
    Physics* physics = nullptr;
    TempFolder folder{"sinkhole-leaf"};
    std::filesystem::path root = folder.path();
};

} // namespace sinkhole::test
