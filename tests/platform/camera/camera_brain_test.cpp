/*
 * Covers how the CameraBrain picks a virtual camera and moves the real camera to it, then how the
 * main camera is found and how it projects points. The brain tests build a rig with the helpers,
 * change priorities or activation, run frames and read the result from the brain or the real
 * Camera, since a change shows only once a frame has run. Blend expectations are computed from the
 * frame count at 60 frames a second and a local copy of the easing curve.
 */
#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/camera/camera_scenes.h"
#include "support/test_world.h"
#include "support/expect_near.h"

using namespace sinkhole;

namespace {
using test::ExpectNear;

float Smooth(float u) {
    return u * u * (3 - 2 * u);
}
} // namespace

TEST(CameraBrain, ShowsTheHighestPriorityAndTheMostRecentlyEnabledOnATie) {
    test::TestWorld t;
    test::BrainRig rig = test::MakeBrain(t.world);
    // With no blend time each switch is a cut, so the last check can expect the exact position of
    // A after a single frame.
    rig.brain->blendTime = 0;
    VirtualCamera& a = test::MakeVcam(t.world, "A", {1, 0, 0});
    VirtualCamera& b = test::MakeVcam(t.world, "B", {2, 0, 0});
    VirtualCamera& high = test::MakeVcam(t.world, "High", {3, 0, 0}, 30);
    const auto shown = [&] {
        t.Frames(1);
        return rig.brain->activeCamera();
    };
    EXPECT_EQ(shown(), &high);
    high.SetEnabled(false);
    EXPECT_EQ(shown(), &b) << "equal priorities: the later enabled wins";
    // Switching off and on again renews the place in the enabling order without touching the
    // priority.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(shown(), &a) << "enabled again, it is now the most recent";
    b.Priority = 11;
    EXPECT_EQ(shown(), &b) << "priority changes count on the next frame";
    b.gameObject().SetActive(false);
    EXPECT_EQ(shown(), &a) << "a camera on an inactive object is ignored";
    // Now the lowest priority but the latest to be enabled, which separates the two rules.
    high.Priority = 1;
    high.SetEnabled(true);
    EXPECT_EQ(shown(), &a) << "most recent does not beat a higher priority";
    ExpectNear(rig.camera->transform().position(), {1, 0, 0}, 1e-6f);
}

TEST(CameraBrain, BlendsOverTwoSecondsWithSmoothstep) {
    test::TestWorld t;
    test::BrainRig rig = test::MakeBrain(t.world);
    VirtualCamera& from = test::MakeVcam(t.world, "From", {0, 2, 0});
    // Starts on an inactive object, so the first frame settles on From; the higher priority then
    // takes over on activation.
    VirtualCamera& to = test::MakeVcam(t.world, "To", {10, 2, 0}, 20, false);
    to.transform().SetEulerAngles({0, 90, 0});
    to.FieldOfView = 90;
    t.Frames(1);
    ExpectNear(rig.brain->output().position, {0, 2, 0}, 1e-6f);
    EXPECT_FALSE(rig.brain->isBlending()) << "the first camera is a cut";

    to.gameObject().SetActive(true);
    struct Step {
        int frames; // at 60 frames a second, counted from the frame that sees the change
        float u;
    };
    // The frames add up: 30, 60 and 105 of the blend's 120 give 0.25, 0.5 and 0.875. At the first
    // step the weight is 0.15625, so x is 1.5625 and the field of view 64.6875.
    for (const Step s : {Step{30, 0.25f}, Step{30, 0.5f}, Step{45, 0.875f}}) {
        t.Frames(s.frames);
        SCOPED_TRACE(s.u);
        const float w = Smooth(s.u);
        EXPECT_TRUE(rig.brain->isBlending());
        ExpectNear(rig.camera->transform().position(), {10 * w, 2, 0}, 1e-3f);
        EXPECT_NEAR(rig.camera->fieldOfView, 60 + 30 * w, 1e-3f);
        EXPECT_NEAR(rig.camera->transform().eulerAngles().y, 90 * w, 1e-2f);
    }
    t.Frames(15); // two seconds in all
    EXPECT_FALSE(rig.brain->isBlending());
    ExpectNear(rig.camera->transform().position(), {10, 2, 0}, 1e-6f);
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 90);
    (void)from;
}

TEST(CameraBrain, BlendRunsOnScaledTimeAndRestartsFromWhereItStands) {
    test::TestWorld t;
    test::BrainRig rig = test::MakeBrain(t.world);
    test::MakeVcam(t.world, "A", {0, 0, 0});
    VirtualCamera& b = test::MakeVcam(t.world, "B", {8, 0, 0}, 20, false);
    t.Frames(1);
    b.gameObject().SetActive(true);
    t.world.time.timeScale = 0.5f;
    t.Frames(120); // one second of game time
    // Half of the two-second blend has passed, so x is 4 of 8. On unscaled time the blend would
    // already be complete.
    ExpectNear(rig.brain->output().position, {8 * Smooth(0.5f), 0, 0}, 1e-3f);

    // Turned away mid-blend: the new blend starts from the pose shown, not from B or A.
    const Vec3 midway = rig.brain->output().position;
    // Only A at the origin is left as a target.
    b.SetEnabled(false);
    t.world.time.timeScale = 1;
    t.Frames(1);
    EXPECT_TRUE(rig.brain->isBlending());
    // One frame into the new blend the camera has hardly moved from x = 4. A start from B would
    // show almost 8, and a start from A would show 0.
    ExpectNear(rig.brain->output().position, midway * (1 - Smooth(1.0f / 120)), 1e-3f);
}

TEST(CameraBrain, WithoutVirtualCamerasTheCameraStaysWhereItIs) {
    test::TestWorld t;
    test::BrainRig rig = test::MakeBrain(t.world);
    rig.camera->transform().SetPosition({3, 4, 5});
    rig.camera->fieldOfView = 45;
    // Its high priority must not count, as its object is inactive.
    test::MakeVcam(t.world, "Off", {9, 9, 9}, 50, false);
    t.Frames(3);
    // A tolerance of 0: the pose has to be left untouched, not merely written back nearly the
    // same.
    ExpectNear(rig.camera->transform().position(), {3, 4, 5}, 0);
    EXPECT_EQ(rig.camera->fieldOfView, 45);
    EXPECT_EQ(rig.brain->activeCamera(), nullptr);
}

TEST(Camera, MainIsTheEnabledMainCameraElseTheFirstEnabled) {
    test::TestWorld t;
    Camera& first = t.world.CreateObject("First").AddComponent<Camera>();
    Camera& second = t.world.CreateObject("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(t.world), &first);
    // The tag outranks the order of creation; without a usable tagged camera the first enabled one
    // is taken.
    second.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(t.world), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(t.world), &first);
    // Both ways of being off are now in play, a disabled component and an inactive object, so no
    // camera is left.
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(t.world), nullptr);
}

TEST(Camera, ViewAndProjectionFollowTheWorldsAxes) {
    test::TestWorld t;
    Camera& cam = t.world.CreateObject("Cam").AddComponent<Camera>();
    cam.transform().SetPosition({0, 1, -10});
    cam.transform().SetEulerAngles({0, 90, 0}); // looking along +x
    // Points are column vectors, so the view matrix is applied first and the projection second.
    const Mat4 clip = cam.ProjectionMatrix(16.0f / 9.0f) * cam.ViewMatrix();
    const auto ndc = [&](Vec3 p) {
        const Vec4 c = clip * Vec4(p, 1);
        // The perspective divide, which turns clip coordinates into normalized device coordinates.
        return Vec3(c) / c.w;
    };
    // 20 units straight ahead at the camera's own height, so it must land in the centre of the
    // picture.
    const Vec3 ahead = ndc({20, 1, -10});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(ndc({20, 1, -12}).x, 0) << "-z is to the right when looking along +x";
    EXPECT_GT(ndc({20, 3, -10}).y, 0);
    EXPECT_LT(ndc({20, 1, -10}).z, ndc({40, 1, -10}).z) << "farther is deeper";
}
