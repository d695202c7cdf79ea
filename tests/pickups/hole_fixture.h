#pragma once
// A world for the hole, the gates and the collector: physics with the runner's gravity, tweens,
// recording sound, input, and builders for the pieces of a level these components reach (the
// player's growth with its label, the sound component, a runner on a follower, a crowd enemy).
#include <string>
#include <vector>

#include "enemies/enemy_ai.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"
#include "player/player_scaler.h"
#include "support/sound_component.h"
#include "support/test_world.h"

namespace sinkhole::test {

struct HoleWorld : TestWorld {
    HoleWorld() {
        InstallInput(world);
        tweens = &InstallTweens(world);
        physics = &InstallPhysics(world, {.gravity = Vec3(0, -49, 0)});
        audio = &InstallAudio(world);
    }

    GameObject& Object(const std::string& name, const char* tag = "Untagged", Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.SetTag(tag);
        return o;
    }
    template <class C> C& Collide(GameObject& o, Vec3 size = Vec3(1), bool trigger = false) {
        C& c = o.AddComponent<C>();
        if constexpr (std::is_same_v<C, BoxCollider>) c.SetSize(size);
        c.SetTrigger(trigger);
        return c;
    }

    /// The player's growth with its label; with the default `ScoreFactor` of a huge number it never
    /// grows, so score and scale points can be read as they were handed over.
    PlayerScaler& Scaler(float scoreFactor = 1e9f) {
        GameObject& o = Object("Player");
        scaleTarget = &Object("Body", "Untagged", &o.transform());
        GameObject& magnet = Object("Magnet", "Untagged", &o.transform());
        GameObject& label = Object("ScoreLabel", "Untagged", &o.transform());
        scoreLabel = &label.AddComponent<Text>();
        PlayerScaler& s = o.AddComponent<PlayerScaler>();
        s.ScoreFactor = scoreFactor;
        s.TargetScaleObject = Ref<Transform>(&scaleTarget->transform());
        s.m_Magnet = Ref<Transform>(&magnet.transform());
        s.ScoreText = Ref<Text>(scoreLabel);
        return s;
    }

    /// The sound component with its channels "Player", "Prop", "Enemy" and the music; every name in
    /// `clips` is in the library.
    AudioManager& Sound(const std::vector<std::string>& clips) {
        for (const std::string& c : clips)
            audio->AddClip({c, 0.2f, {}});
        return MakeSoundComponent(world);
    }

    /// A runner whose follower is switched on.
    PlayerMovement& Runner() {
        GameObject& o = Object("Runner");
        TrackFollower& f = o.AddComponent<TrackFollower>();
        f.follow = true;
        PlayerMovement& m = o.AddComponent<PlayerMovement>();
        m.sf = Ref<TrackFollower>(&f);
        return m;
    }

    /// A crowd enemy (or, tagged "Bomb", a bomb) with the parts its fall needs and one box collider.
    EnemyAI& Enemy(const char* tag = "Enemy", Vec3 at = Vec3(0)) {
        GameObject& o = Object(std::string(tag) + "Body", tag);
        o.transform().SetPosition(at);
        Collide<BoxCollider>(o);
        EnemyAI& e = o.AddComponent<EnemyAI>();
        e.m_animator = Ref<Animator>(&o.AddComponent<Animator>());
        e.m_Renderer = Ref<Renderer>(&o.AddComponent<MeshRenderer>());
        e.moveDuration = 1;
        return e;
    }

    Tweens* tweens = nullptr;
    Physics* physics = nullptr;
    Audio* audio = nullptr;
    GameObject* scaleTarget = nullptr;
    Text* scoreLabel = nullptr;
};

} // namespace sinkhole::test
