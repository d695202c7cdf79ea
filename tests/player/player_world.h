#pragma once
// A small level for the player's components: input on a 540 x 960 screen, tweens, physics, cameras,
// recorded sound with the "Player", "Prop", "Enemy" and "Music" sources, and a straight track along +z
// with a runner on it.
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "player/player_movement.h"
#include "support/sound_component.h"
#include "support/test_world.h"

namespace sinkhole::test {

struct PlayerWorld : TestWorld {
    PlayerWorld() {
        input = &InstallInput(world);
        input->SetScreenSize(540, 960);
        tweens = &InstallTweens(world);
        physics = &InstallPhysics(world);
        InstallCameras(world);
        audio = &InstallAudio(world);
        for (const char* clip : {"Grow", "Theme", "Coin"})
            audio->AddClip({clip, 0.5f});
    }

    /// A straight track 1000 units along +z and a runner on it whose follower starts switched off.
    PlayerMovement& MakeRunner(float speed = 10, float swipespeed = 5, float clamp = 3) {
        Track& track = world.CreateObject("Track").AddComponent<Track>();
        track.points = {Vec3(0, 0, 0), Vec3(0, 0, 1000)};
        GameObject& body = world.CreateObject("Player");
        body.SetTag("Player");
        follower = &body.AddComponent<TrackFollower>();
        follower->track = track;
        follower->follow = false;
        follower->followSpeed = speed;
        PlayerMovement& runner = body.AddComponent<PlayerMovement>();
        runner.sf = *follower;
        runner.swipespeed = swipespeed;
        runner.Clamp = clamp;
        return runner;
    }

    /// The sound component with its four sources (the last one the music, with its clip).
    AudioManager& MakeAudioManager() {
        return MakeSoundComponent(world, {"Player", "Prop", "Enemy", "Music"}, "Theme");
    }

    Input* input = nullptr;
    Tweens* tweens = nullptr;
    Physics* physics = nullptr;
    Audio* audio = nullptr;
    TrackFollower* follower = nullptr;
};

} // namespace sinkhole::test
