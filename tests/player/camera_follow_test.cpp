/*
 * Tests the camera that follows the runner, its orbit around a cinematic point, its glide back and
 * its shake. Following moves the rig, while orbit, glide and shake move the child camera under it.
 * The helper wires both to a player and a point, and the tests then set a pose, run frames or a
 * span of time, and compare poses.
 */
#include <gtest/gtest.h>

#include "player/camera_follow.h"
#include "player_world.h"
#include "support/expect_near.h"

using namespace sinkhole;

namespace {

// Builds the objects and connects them in its constructor, before a frame runs, so the follow
// camera has its references from its first frame on. The point stays at the origin.
struct Rig {
    test::PlayerWorld t;
    GameObject& rig = t.world.CreateObject("Rig");
    GameObject& child = t.world.CreateObject("Camera", &rig.transform());
    GameObject& player = t.world.CreateObject("Player");
    GameObject& point = t.world.CreateObject("Point");
    CameraFollow& cam = rig.AddComponent<CameraFollow>();

    Rig() {
        cam.Target = player.transform();
        cam.ChildCamera = child.transform();
        cam.CinematicPoint = point.transform();
    }
    // World yaw, read back in the range 0 to 360, so a slight turn to the left shows as a large
    // angle.
    float childYaw() const { return child.transform().eulerAngles().y; }
};

using test::ExpectNear;

TEST(CameraFollow, RigFollowsHeightAndDepthAndStaysAtXZero) {
    Rig r;
    r.rig.transform().SetPosition(Vec3(5, 7, 9));
    r.rig.transform().SetEulerAngles(Vec3(10, 45, 0));
    r.cam.follow = true;
    // The offset is subtracted from the player's position: y is 2 - (-4) = 6 and z is 10 - 6 = 4.
    // The 99 has no effect, as the rig's x is held at 0.
    r.cam.NormalOffsetFromtransform = Vec3(99, -4, 6);
    r.player.transform().SetPosition(Vec3(3, 2, 10));
    r.t.Frames(1);
    ExpectNear(r.rig.transform().eulerAngles(), Vec3(0)); // the first frame squares the rig up
    ExpectNear(r.rig.transform().position(), Vec3(0, 6, 4));
    EXPECT_EQ(r.cam.CamPos, r.rig.transform().position());

    r.player.transform().SetPosition(Vec3(-2.5f, 2, 30)); // steering aside and running on
    r.t.Frames(1);
    ExpectNear(r.rig.transform().position(), Vec3(0, 6, 24));

    r.cam.follow = false;
    r.player.transform().SetPosition(Vec3(1, 50, 80));
    r.t.Frames(3);
    ExpectNear(r.rig.transform().position(), Vec3(0, 6, 24)); // without follow the rig stays put
}

TEST(CameraFollow, OrbitTurnsAroundThePointByFrameTimeUntilTheYawLimit) {
    Rig r;
    // Ten units from the point on the ground plane, the distance the orbit must keep.
    r.rig.transform().SetPosition(Vec3(0, 3, -10));
    r.child.transform().SetLocalPosition(Vec3(1, 1, 1));
    r.child.transform().SetLocalEulerAngles(Vec3(0, 20, 0));
    // Gets the first frame's squaring up of the rig out of the way before the orbit starts.
    r.t.Frames(1);
    r.cam.PlayCinematicMode(true);
    ExpectNear(r.child.transform().localPosition(), Vec3(0)); // the rig's own pose, at once
    EXPECT_NEAR(r.childYaw(), 0, 1e-3f);
    EXPECT_TRUE(r.cam.CinematicCamera);

    r.t.Frames(1); // 60 x (1/60 s) x 2 = 2 degrees
    EXPECT_NEAR(r.childYaw(), 2, 1e-3f);
    const Vec3 p = r.child.transform().position();
    EXPECT_NEAR(glm::length(Vec3(p.x, 0, p.z)), 10, 1e-3f) << "it keeps its distance from the point";
    EXPECT_NEAR(p.y, 3, 1e-4f);

    // Halves the step to 1 degree, taking the yaw from 2 to 3.
    r.t.world.time.timeScale = 0.5f;
    r.t.Frames(1);
    EXPECT_NEAR(r.childYaw(), 3, 1e-3f) << "a slower time scale slows the orbit";
    r.t.world.time.timeScale = 1;

    // More than enough: from 3 degrees, 29 steps of 2 reach 61, the first value past 60. One step
    // is the most it can overshoot, hence the bound of 62 below.
    r.t.Frames(40);
    EXPECT_FALSE(r.cam.CinematicCamera) << "the orbit ends once the yaw reaches the limit";
    const float ended = r.childYaw();
    EXPECT_GE(ended, 60);
    EXPECT_LT(ended, 62);
    r.t.Frames(5);
    EXPECT_EQ(r.childYaw(), ended);
}

TEST(CameraFollow, OrbitStartingAtOrPastTheLimitEndsWithoutTurning) {
    Rig r;
    r.child.transform().SetLocalEulerAngles(Vec3(0, -1, 0)); // reads as 359
    // Sets the flag directly, because `PlayCinematicMode(true)` would first reset the child to the
    // rig's pose and lose the starting yaw. With 359 above the limit of 60, the orbit ends before
    // its first turn.
    r.cam.CinematicCamera = true;
    r.t.Frames(1);
    EXPECT_FALSE(r.cam.CinematicCamera);
    EXPECT_NEAR(r.childYaw(), 359, 1e-3f);
}

TEST(CameraFollow, ReturnGlidesBackOverOneSecondWithoutStoppingTheOrbitFlag) {
    Rig r;
    r.child.transform().SetLocalPosition(Vec3(1, 2, 3));
    r.child.transform().SetLocalEulerAngles(Vec3(0, 30, 0));
    r.t.Frames(1);
    r.cam.PlayCinematicMode(false);
    r.t.RunFor(0.5);
    EXPECT_GT(glm::length(r.child.transform().localPosition()), 0.01f) << "still on its way";
    // Brings the total to 1.1 seconds, just past the end of the one-second glide.
    r.t.RunFor(0.6);
    ExpectNear(r.child.transform().localPosition(), Vec3(0));
    EXPECT_NEAR(r.child.transform().localEulerAngles().y, 0, 1e-2f);
    EXPECT_FALSE(r.cam.CinematicCamera);
}

TEST(CameraFollow, ShakeMovesTheChildAndBringsItBackAndShakesOverlap) {
    Rig r;
    // A resting place away from zero, so the check after the shake tells a return to where the
    // child was from a reset to the rig's origin.
    r.child.transform().SetLocalPosition(Vec3(0, 1, -4));
    r.t.Frames(1);
    r.cam.CameraShake();
    r.t.RunFor(0.2);
    EXPECT_GT(glm::length(r.child.transform().localPosition() - Vec3(0, 1, -4)), 0.01f);
    r.t.RunFor(0.9);
    ExpectNear(r.child.transform().localPosition(), Vec3(0, 1, -4));

    r.cam.CameraShake();
    // Leaves the first shake still running when the second one starts.
    r.t.Frames(2);
    r.cam.CameraShake();
    EXPECT_EQ(r.t.tweens->ActiveCount(), 2) << "a second hit does not stop the first shake";
}

TEST(CameraFollow, SecondFollowCameraRemovesItsOwnComponent) {
    Rig r;
    GameObject& other = r.t.world.CreateObject("OtherRig");
    other.AddComponent<CameraFollow>();
    // The duplicate is gone after one frame, but its object remains and can still be asked for the
    // component. `Instance` stays with the camera that was added first.
    r.t.Frames(1);
    EXPECT_EQ(CameraFollow::Instance.get(), &r.cam);
    EXPECT_EQ(other.GetComponent<CameraFollow>(), nullptr);
}

} // namespace
