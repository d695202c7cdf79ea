/*
 * Follows a virtual camera through its stages: the body places it relative to the Follow target,
 * the aim turns it to LookAt, noise sways it, and a final step limits the result. The tests set
 * targets and options, run frames and read the computed `state()`, which is separate from the
 * object's own transform. An extension that records its calls shows the order of the stages and
 * that a change made in one is seen by the next. Expected poses are worked out by hand from the
 * target position and offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/camera_scenes.h"
#include "support/test_world.h"
#include "support/expect_near.h"

using namespace sinkhole;

namespace {
using test::ExpectNear;

// Pins the x of the camera after the body stage, and records every stage it is called after.
class PinX : public CameraExtension {
public:
    float x = 10;
    // Both lists grow with every call until a test clears them, and entry i of one belongs to
    // entry i of the other.
    std::vector<Stage> stages;
    std::vector<Vec3> positionsSeen;
    void PostPipelineStageCallback(VirtualCamera&, Stage stage, CameraState& state, float) override {
        stages.push_back(stage);
        // Taken before the pin is applied, so the body entry holds the unpinned position.
        positionsSeen.push_back(state.position);
        if (stage == Stage::Body) state.position.x = x;
    }
};
} // namespace

TEST(VirtualCamera, BodyKeepsTheOffsetInWorldAxesOrInTheTargetsFrame) {
    struct Case {
        CameraBinding binding;
        Vec3 expected;
        const char* why;
    };
    // Target at (5, 0, 20) turned 90 degrees to face +x; offset (0, 3, -6).
    const Case cases[] = {
        {CameraBinding::World, {5, 3, 14}, "world axes: still behind along -z"},
        {CameraBinding::Target, {-1, 3, 20}, "target frame: behind the target's back, along -x"},
    };
    // A new world per case keeps this the camera's first frame, which is not damped, so one frame
    // reaches the full offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TestWorld t;
        test::MakeBrain(t.world);
        GameObject& target = t.world.CreateObject("Target");
        target.transform().SetPosition({5, 0, 20});
        target.transform().SetEulerAngles({0, 90, 0});
        VirtualCamera& v = test::MakeVcam(t.world, "Cam", {0, 0, 0});
        v.Follow = target.transform();
        v.followOffset = {0, 3, -6};
        v.binding = c.binding;
        t.Frames(1);
        ExpectNear(v.state().position, c.expected, 1e-4f);
    }
}

TEST(VirtualCamera, WithoutTargetsItKeepsItsPoseAndWithLookAtItAims) {
    test::TestWorld t;
    test::MakeBrain(t.world);
    VirtualCamera& v = test::MakeVcam(t.world, "Cam", {1, 2, 3});
    v.transform().SetEulerAngles({20, 30, 0});
    v.FieldOfView = 200; // finalized into the usable range
    t.Frames(1);
    ExpectNear(v.state().position, {1, 2, 3}, 1e-6f);
    // Both are unit quaternions, so a dot product of 1 means the same orientation.
    EXPECT_NEAR(glm::dot(v.state().rotation, v.transform().rotation()), 1, 1e-5f);
    EXPECT_EQ(v.state().fieldOfView, 179);

    GameObject& target = t.world.CreateObject("Target");
    // Seen from the camera at (1, 2, 3) this is 10 up and 10 ahead, so the aim has to give up its
    // own angles of 20 and 30 degrees.
    target.transform().SetPosition({1, 12, 13});
    v.LookAt = target.transform();
    t.Frames(1);
    ExpectNear(v.state().rotation * kForward, glm::normalize(Vec3(0, 10, 10)), 1e-4f);
}

TEST(VirtualCamera, DampingClosesNinetyNinePercentOfAJumpInTheDampingTime) {
    test::TestWorld t;
    test::MakeBrain(t.world);
    GameObject& target = t.world.CreateObject("Target");
    VirtualCamera& v = test::MakeVcam(t.world, "Cam", {0, 0, 0});
    v.Follow = target.transform();
    // With no offset, the camera's z can be compared directly with the target's.
    v.followOffset = {0, 0, 0};
    v.damping = 1;
    target.transform().SetPosition({0, 0, 5});
    t.Frames(1);
    EXPECT_NEAR(v.state().position.z, 5, 1e-5f) << "the first frame of a camera does not damp";
    // Opens a gap of 10. What is left of it shrinks to 0.01 to the power of elapsed time over
    // damping: after half a second 1 remains (z = 14), after a full second 0.1 (z = 14.9).
    target.transform().SetPosition({0, 0, 15});
    t.Frames(30);
    EXPECT_NEAR(v.state().position.z, 15 - 10 * 0.1f, 1e-2f) << "half the time leaves 10 % of the gap";
    t.Frames(30);
    EXPECT_NEAR(v.state().position.z, 15 - 10 * 0.01f, 1e-2f);
}

TEST(VirtualCamera, ExtensionPinsACoordinateAfterTheBodyStage) {
    test::TestWorld t;
    test::BrainRig rig = test::MakeBrain(t.world);
    GameObject& player = t.world.CreateObject("Player");
    VirtualCamera& v = test::MakeVcam(t.world, "Cam", {0, 0, 0});
    v.Follow = player.transform();
    v.followOffset = {0, 4, -8};
    v.LookAt = player.transform();
    PinX& pin = v.gameObject().AddComponent<PinX>();
    for (float x : {-3.0f, 0.0f, 6.0f}) {
        player.transform().SetPosition({x, 1, 40 + x});
        // Cleared on each pass, so after the loop the lists hold just the frame with x = 6.
        pin.stages.clear();
        pin.positionsSeen.clear();
        t.Frames(1);
        // The body gives (x, 1 + 4, 40 + x - 8); the pin then replaces x with 10.
        ExpectNear(v.state().position, {10, 5, 32 + x}, 1e-4f);
        ExpectNear(rig.brain->output().position, {10, 5, 32 + x}, 1e-4f);
    }
    using S = CameraStage;
    EXPECT_EQ(pin.stages, (std::vector<S>{S::Body, S::Aim, S::Noise, S::Finalize}));
    EXPECT_NEAR(pin.positionsSeen[0].x, 6, 1e-5f) << "called with the body's own result";
    EXPECT_NEAR(pin.positionsSeen[1].x, 10, 1e-5f) << "the aim stage sees the pinned position";
    // The aim looks at the player from the pinned position, not from behind it.
    ExpectNear(v.state().rotation * kForward, glm::normalize(Vec3(6, 1, 46) - Vec3(10, 5, 38)), 1e-4f);

    pin.SetEnabled(false);
    t.Frames(1);
    // Back to the body's own x, so the pin leaves nothing behind in the state.
    EXPECT_NEAR(v.state().position.x, 6, 1e-5f) << "a disabled extension is not called";
}

TEST(VirtualCamera, NoiseSwaysTheAimWithinItsAmplitude) {
    test::TestWorld t;
    test::MakeBrain(t.world);
    VirtualCamera& v = test::MakeVcam(t.world, "Cam", {0, 0, 0});
    v.noiseAmplitude = 2;
    float largest = 0;
    // Two seconds of frames; the largest swing is judged, since a single frame may happen to be
    // near the centre.
    for (int i = 0; i < 120; ++i) {
        t.Frames(1);
        // The angle between the view direction and +z, where the unswayed camera looks. The clamp
        // keeps a rounding error just above 1 from making `acos` return NaN.
        const float angle =
            glm::degrees(std::acos(std::clamp((v.state().rotation * kForward).z, -1.0f, 1.0f)));
        largest = std::max(largest, angle);
    }
    EXPECT_GT(largest, 0.5f);
    // 2 degrees on both axes at once combine to about 2.83, which stays under this limit of 3.
    EXPECT_LE(largest, 2 * 1.5f); // pitch and yaw together
}
