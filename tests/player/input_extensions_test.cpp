/*
 * Checks the static pointer reader in both of its modes by queueing raw events on the installed
 * Input, running a frame, and then reading the results. Events count only from the next frame on,
 * so each group of checks follows a Frame() call. The mode flag is shared by all tests, which is
 * why the fixture puts it back to mouse mode at the end.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "player/input_extensions.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
struct InputExtensionsFixture : ::testing::Test {
    test::TestWorld t;
    Input* input = nullptr;
    InputExtensionsFixture() {
        input = &InstallInput(t.world);
        input->SetScreenSize(540, 960);
    }
    // The flag outlives the fixture; left true, it would make a later mouse test read touches
    // instead.
    ~InputExtensionsFixture() override { InputExtensions::IsUsingTouch = false; }
    void Frame() { t.Frames(1); }
};
} // namespace

TEST_F(InputExtensionsFixture, MouseModeFrameByFrame) {
    input->PointerMove({100, 200});
    Frame();
    // No button: everything reads zero, whatever the mouse does.
    EXPECT_FALSE(InputExtensions::GetFingerDown());
    EXPECT_EQ(InputExtensions::GetInputPosition(), Vec2(0));
    EXPECT_EQ(InputExtensions::GetInputViewportPosition(), Vec2(0));
    EXPECT_EQ(InputExtensions::GetInputDelta(), Vec2(0));

    input->PointerDown({100, 200});
    input->PointerMove({154, 200});
    Frame();
    EXPECT_TRUE(InputExtensions::GetFingerDown());
    EXPECT_TRUE(InputExtensions::GetFingerHeld());
    EXPECT_FALSE(InputExtensions::GetFingerUp());
    EXPECT_EQ(InputExtensions::GetInputPosition(), input->mousePosition());
    EXPECT_EQ(InputExtensions::GetInputDelta(), input->mouseAxes()) << "the down frame already moves";
    EXPECT_NEAR(InputExtensions::GetInputViewportPosition().y, 200.0f / 960.0f, 1e-6f);

    // The frame of the release already reads zero for position and delta, although the finger-up
    // flag is true in that same frame.
    input->PointerUp(0);
    Frame();
    EXPECT_TRUE(InputExtensions::GetFingerUp());
    EXPECT_FALSE(InputExtensions::GetFingerHeld());
    EXPECT_EQ(InputExtensions::GetInputPosition(), Vec2(0));
    EXPECT_EQ(InputExtensions::GetInputDelta(), Vec2(0));
    EXPECT_EQ(InputExtensions::GetPointerId(), -1);
}

TEST_F(InputExtensionsFixture, TouchModeReadsOnlyTheFirstTouch) {
    InputExtensions::IsUsingTouch = true;
    // Deltas in touch mode are pixels divided by this value: finger 7 moves from x 50 to 60 below,
    // and 10 / 2 gives 5.
    InputExtensions::TouchInputDivisor = 2;
    Frame();
    EXPECT_FALSE(InputExtensions::GetFingerDown());
    EXPECT_FALSE(InputExtensions::GetFingerHeld());
    EXPECT_EQ(InputExtensions::GetInputDelta(), Vec2(0));

    input->TouchBegan(7, {50, 60});
    Frame();
    EXPECT_TRUE(InputExtensions::GetFingerDown());
    EXPECT_FALSE(InputExtensions::GetFingerHeld());
    EXPECT_EQ(InputExtensions::GetInputDelta(), Vec2(0)) << "a touch's first frame has no delta";
    EXPECT_EQ(InputExtensions::GetInputPosition(), Vec2(50, 60));
    EXPECT_EQ(InputExtensions::GetPointerId(), 7);

    input->TouchBegan(8, {400, 400}); // a second finger changes nothing
    input->TouchMoved(7, {60, 60});
    Frame();
    EXPECT_TRUE(InputExtensions::GetFingerHeld());
    EXPECT_EQ(InputExtensions::GetInputDelta(), Vec2(5, 0));
    EXPECT_EQ(InputExtensions::GetPointerId(), 7);

    // A cancelled touch counts as a lifted finger, so code waiting for the release is not left
    // hanging.
    input->TouchCanceled(7);
    Frame();
    EXPECT_TRUE(InputExtensions::GetFingerUp());
    EXPECT_FALSE(InputExtensions::GetFingerHeld());
}

TEST_F(InputExtensionsFixture, CenterOfScreenTakesFractionsWithinMinusOneToOne) {
    // x is half the width, 540 / 2 = 270. y is the fraction times the height, 0.25 * 960 = 240, so
    // negative fractions land below the screen. Outside -1 to 1 the fraction is ignored and y is
    // the middle, 480; both bounds themselves still count as fractions.
    const std::pair<float, Vec3> cases[] = {
        {1.0f, {270, 960, 0}}, {-1.0f, {270, -960, 0}}, {1.01f, {270, 480, 0}}, {-3.0f, {270, 480, 0}},
        {0.25f, {270, 240, 0}},
    };
    for (auto& [p, expected] : cases) EXPECT_EQ(InputExtensions::GetCenterOfScreen(p), expected) << p;
}
