/*
 * Checks three small camera components in a player world: one copies the runner's motion to a
 * camera rig on its own track, one pins the x of a virtual camera, and one turns a camera into an
 * overlay. The first and last are observed by running frames, the second by calling the camera
 * pipeline directly.
 */
#include <gtest/gtest.h>

#include "player/cam_spline_follow.h"
#include "player/cine_machine_lock_camera.h"
#include "player/depth_cam.h"
#include "player_world.h"

using namespace sinkhole;

namespace {

TEST(CamSplinefollow, RigStopsAndStartsInTheSameFrameAsThePlayersFollower) {
    test::PlayerWorld t;
    PlayerMovement& runner = t.MakeRunner(/*speed=*/10);
    Track& camTrack = t.world.CreateObject("CamTrack").AddComponent<Track>();
    camTrack.points = {Vec3(5, 5, 0), Vec3(5, 5, 1000)};
    GameObject& rig = t.world.CreateObject("CamRig");
    TrackFollower& rigFollower = rig.AddComponent<TrackFollower>();
    rigFollower.track = camTrack;
    // Differs from the runner's speed of 10, so the later check for 10 proves that the speed was
    // copied.
    rigFollower.followSpeed = 1;
    CamSplinefollow& copy = rig.AddComponent<CamSplinefollow>();
    copy.mainsplinefollow = *t.follower;
    t.Frames(1);
    // The test never sets this reference; the component has to find the follower on its own
    // object.
    EXPECT_EQ(copy.currentsplinefollow.get(), &rigFollower);
    EXPECT_FALSE(rigFollower.follow) << "the flag is copied from the still runner";

    t.follower->follow = true;
    t.Frames(30);
    EXPECT_EQ(rigFollower.followSpeed, 10);
    EXPECT_NEAR(rigFollower.distance, t.follower->distance, 1e-3f) << "they run in step";

    runner.FinishLineCrossed(); // speed 0, raised inside the frame before the followers move
    const float rigStop = rigFollower.distance;
    t.Frames(1);
    EXPECT_EQ(rigFollower.distance, rigStop) << "the rig stops in the same frame";

    // Speed is put back first, so only the cleared flag can be what holds the rig still.
    t.follower->followSpeed = 10;
    t.follower->follow = false; // what the saw does
    t.Frames(3);
    EXPECT_EQ(rigFollower.distance, rigStop);
    t.follower->follow = true;
    t.Frames(1);
    EXPECT_GT(rigFollower.distance, rigStop) << "and moves again with the player";
    EXPECT_NEAR(rigFollower.distance, t.follower->distance, 1e-3f);
}

TEST(CineMachineLockCamera, PinsXAfterTheBodyStageOnly) {
    test::PlayerWorld t;
    GameObject& target = t.world.CreateObject("Target");
    target.transform().SetPosition(Vec3(-7, 2, 30));
    GameObject& cam = t.world.CreateObject("VCam");
    VirtualCamera& vcam = cam.AddComponent<VirtualCamera>();
    vcam.Follow = target.transform();
    // Unpinned, the camera would stand at (-7, 2, 30) + (3, 4, -10) = (-4, 6, 20). Just x becomes
    // 10; y and z keep the followed values.
    vcam.followOffset = Vec3(3, 4, -10);
    vcam.LookAt = target.transform(); // the aim stage runs after the pin and looks from the pinned place
    cam.AddComponent<CineMachineLockCamera>();
    const CameraState& s = vcam.UpdatePipeline(0.016f);
    EXPECT_EQ(s.position.x, 10);
    EXPECT_NEAR(s.position.y, 6, 1e-4f);
    EXPECT_NEAR(s.position.z, 20, 1e-4f);
    const Vec3 lookDir = s.rotation * kForward;
    const Vec3 expected = glm::normalize(target.transform().position() - s.position);
    // Both vectors have unit length, so a dot product near 1 means they point the same way.
    EXPECT_NEAR(glm::dot(lookDir, expected), 1, 1e-4f);
}

TEST(DepthCam, MakesTheCameraAnOverlayOnItsFirstFrame) {
    test::PlayerWorld t;
    Camera& camera = t.world.CreateObject("Overlay").AddComponent<Camera>();
    // The camera sits on another object, so the component must work through its reference.
    t.world.CreateObject("Holder").AddComponent<DepthCam>().m_camera = camera;
    t.Frames(1);
    EXPECT_EQ(camera.clearFlags, CameraClear::Depth);
    EXPECT_EQ(camera.depth, 1);
}

} // namespace
