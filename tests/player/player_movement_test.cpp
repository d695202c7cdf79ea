#include <gtest/gtest.h>

#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "player/player_movement.h"
#include "player_world.h"

using namespace sinkhole;

namespace {

/// Counts physics steps, so steering can be checked against the steps that really ran.
struct StepCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

/// Learns the player the way the collectibles and the crowd do.
struct PlayerListener : Component {
    PlayerMovement* received = nullptr;
    void ReceivePlayer(PlayerMovement& Player) { received = &Player; }
    void OnEnable() override {
        PlayerMovement::DeliverPlayerInfo.Subscribe(this, &PlayerListener::ReceivePlayer);
    }
    void OnDisable() override {
        PlayerMovement::DeliverPlayerInfo.Unsubscribe(this, &PlayerListener::ReceivePlayer);
    }
};

struct PlayerMovementSteering : ::testing::Test {
    test::PlayerWorld t;
    PlayerMovement& runner = t.MakeRunner(/*speed=*/10, /*swipespeed=*/5, /*clamp=*/3);
    StepCounter& counter = t.world.CreateObject("Counter").AddComponent<StepCounter>();
    Vec2 pointer{270, 480};
    // The pointer rests at the centre before anything is pressed, so no press frame jumps to it.
    PlayerMovementSteering() { t.input->PointerMove(pointer); }

    /// One frame in which the held pointer moves `pixels` to the right; returns the physics steps run.
    int DragFrame(float pixels) {
        pointer.x += pixels;
        t.input->PointerMove(pointer);
        const int before = counter.steps;
        t.Frames(1);
        return counter.steps - before;
    }
    void Press() {
        t.input->PointerMove(pointer);
        t.input->PointerDown(pointer);
        t.Frames(1);
    }
    void Release() {
        t.input->PointerUp(pointer, 0);
        t.Frames(1);
    }
};

// 10 pixels on a 540-wide screen read as 10 * 1080 / 540 * 0.1 = 2 on the "Mouse X" axis; with
// swipespeed 5 each physics step of 0.02 s moves the offset by 2 * 0.02 * 5 = 0.2.
constexpr float kOffsetPerStepFor10px = 0.2f;

TEST_F(PlayerMovementSteering, FirstPressStartsTheFollowerAndDraggingSteersWithinTheClamp) {
    t.follower->motionOffset = Vec2(0, 0.5f);
    t.Frames(1);
    EXPECT_FALSE(runner.isMoving);
    EXPECT_FALSE(t.follower->follow);

    Press();
    EXPECT_TRUE(runner.isMoving);
    EXPECT_TRUE(t.follower->follow) << "the runner's own press check switches the follower on";

    int steps = 0;
    for (int i = 0; i < 6; ++i)
        steps += DragFrame(10);
    ASSERT_GT(steps, 0);
    EXPECT_NEAR(t.follower->motionOffset.x, steps * kOffsetPerStepFor10px, 1e-4f);
    EXPECT_EQ(runner._Position, t.follower->motionOffset);

    for (int i = 0; i < 30; ++i)
        DragFrame(20);
    EXPECT_EQ(t.follower->motionOffset.x, 3.0f) << "held exactly at the clamp";
    while (DragFrame(-10) == 0) {
    }
    EXPECT_LT(t.follower->motionOffset.x, 3.0f) << "dragging back leaves the bound at once";
    EXPECT_EQ(t.follower->motionOffset.y, 0.5f) << "steering never changes the height";

    for (int i = 0; i < 40; ++i)
        DragFrame(-20);
    EXPECT_EQ(t.follower->motionOffset.x, -3.0f);

    Release();
    const Vec2 frozen = t.follower->motionOffset;
    t.input->PointerMove({500, 480});
    t.Frames(5);
    EXPECT_EQ(t.follower->motionOffset, frozen) << "without a finger the offset keeps its value";
}

TEST_F(PlayerMovementSteering, ALiftAndAPressElsewhereDoNotThrowTheRunner) {
    Press();
    for (int i = 0; i < 5; ++i)
        DragFrame(10);
    Release();
    const Vec2 before = t.follower->motionOffset;
    // The pointer reaches the new place in the frame of the press, as a finger landing 180 px away.
    pointer.x += 180;
    int steps = 0;
    while (steps == 0) {
        const int ran = counter.steps;
        Press();
        steps = counter.steps - ran;
        if (steps == 0) Release();
    }
    EXPECT_EQ(t.follower->motionOffset, before) << "a press starts a drag where it lands";
    ASSERT_GT(DragFrame(10) + DragFrame(10), 0);
    EXPECT_GT(t.follower->motionOffset.x, before.x) << "and the drag from there steers";
}

TEST(PlayerMovement, DraggingBeforeTheRunHasStartedChangesNothing) {
    // A finger already down when the runner comes up never makes a press frame for it.
    test::PlayerWorld t;
    t.input->PointerMove({270, 480});
    t.input->PointerDown({270, 480});
    t.Frames(1);
    PlayerMovement& runner = t.MakeRunner();
    for (int i = 1; i <= 10; ++i) {
        t.input->PointerMove({270.0f + 20.0f * static_cast<float>(i), 480});
        t.Frames(1);
    }
    EXPECT_FALSE(runner.isMoving);
    EXPECT_FALSE(t.follower->follow);
    EXPECT_EQ(t.follower->motionOffset, Vec2(0));
}

TEST_F(PlayerMovementSteering, RoundStartMakesItSteerableWithoutSwitchingTheFollowerOn) {
    t.Frames(1);
    HoleManager::OnROundStart.Raise();
    EXPECT_TRUE(runner.isMoving);
    EXPECT_FALSE(t.follower->follow);

    // Steering works from the round start even before the follower moves.
    t.input->PointerMove(pointer);
    t.input->PointerDown(pointer);
    t.Frames(1);
    EXPECT_FALSE(t.follower->follow) << "the press check acts only while isMoving is false";
    int steps = 0;
    while (steps == 0)
        steps += DragFrame(10);
    EXPECT_NEAR(t.follower->motionOffset.x, steps * kOffsetPerStepFor10px, 1e-4f);
}

TEST_F(PlayerMovementSteering, FinishLineStopsTheRunnerForGood) {
    Press();
    Release();
    t.Frames(10);
    FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(runner.isMoving);
    EXPECT_TRUE(runner.isFinish);
    EXPECT_EQ(t.follower->followSpeed, 0);
    EXPECT_TRUE(t.follower->follow) << "the follow flag is left as it was";

    const Vec3 stoppedAt = runner.transform().position();
    Press();
    EXPECT_TRUE(runner.isMoving) << "a press still sets the flags";
    EXPECT_TRUE(t.follower->follow);
    for (int i = 0; i < 10; ++i)
        DragFrame(20);
    EXPECT_EQ(runner.transform().position(), stoppedAt) << "no steering and no running after the finish";
}

TEST_F(PlayerMovementSteering, BatteryFinaleSuspendsSteeringWhileItMovesTheCharacter) {
    Press();
    runner.movementDoll = true;
    for (int i = 0; i < 10; ++i)
        DragFrame(20);
    EXPECT_EQ(t.follower->motionOffset.x, 0);
    runner.movementDoll = false;
    int steps = 0;
    while (steps == 0)
        steps += DragFrame(10);
    EXPECT_NEAR(t.follower->motionOffset.x, steps * kOffsetPerStepFor10px, 1e-4f);
}

TEST_F(PlayerMovementSteering, TapThatStartsTheRoundAlsoSwitchesTheFollowerOn) {
    // The round controller is created first: only the runner's execution order lets its press check
    // see the tap before the round-start event sets isMoving in the same frame.
    test::PlayerWorld w;
    w.world.CreateObject("Manager").AddComponent<HoleManager>();
    PlayerMovement& r = w.MakeRunner();
    w.Frames(1);
    w.input->PointerMove({100, 100});
    w.input->PointerDown({100, 100});
    w.Frames(1);
    ASSERT_TRUE(HoleManager::Instance->Roundstarted);
    EXPECT_TRUE(r.isMoving);
    EXPECT_TRUE(w.follower->follow);
}

TEST(PlayerMovement, CreationKillsRunningTweensAndFirstFrameAnnouncesThePlayer) {
    test::PlayerWorld t;
    GameObject& box = t.world.CreateObject("Box");
    bool completed = false;
    TweenLocalScale(*t.tweens, box.transform(), Vec3(3), 0.1f).OnComplete([&] { completed = true; });
    PlayerListener& early = t.world.CreateObject("Early").AddComponent<PlayerListener>();

    PlayerMovement& runner = t.MakeRunner();
    EXPECT_EQ(PlayerMovement::Instance.get(), &runner);
    t.Frames(1);
    EXPECT_EQ(t.physics->gravity(), Vec3(0, -49, 0));
    EXPECT_EQ(early.received, &runner);

    PlayerListener& late = t.world.CreateObject("Late").AddComponent<PlayerListener>();
    t.Frames(20);
    EXPECT_FALSE(completed) << "killed without completing";
    EXPECT_EQ(box.transform().localScale(), Vec3(1));
    EXPECT_EQ(late.received, nullptr) << "a listener enabled after the first frame does not learn the player";

    PlayerMovement& second = t.MakeRunner();
    EXPECT_EQ(PlayerMovement::Instance.get(), &second) << "the last runner created wins";
}

TEST(PlayerMovement, ScaleChangesAreLogged) {
    test::PlayerWorld t;
    PlayerMovement& runner = t.MakeRunner();
    runner.OnScaleChange(1.25f);
    runner.OnScaleChange(-2.5f);
    EXPECT_EQ(t.LogLines("scale val"), (std::vector<std::string>{"scale val 1.25", "scale val -2.5"}));
}

} // namespace
