#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "support/test_world.h"

// The suite is named after the module it tests, so the engine's types are spelled out here.
namespace {
using sinkhole::KeyId;
using sinkhole::KeyIdOf;
using sinkhole::KeyName;
using sinkhole::LogLine;
using sinkhole::MemoryLogSink;
using sinkhole::TouchPhase;
using sinkhole::Vec2;

struct Input : ::testing::Test {
    sinkhole::test::TestWorld tw;
    sinkhole::Input& in = sinkhole::InstallInput(tw.world);
    void Frame() { tw.Frames(1); }
};

struct ButtonState {
    bool down, held, up;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};
ButtonState Mouse(const sinkhole::Input& in) {
    return {in.GetMouseButtonDown(0), in.GetMouseButton(0), in.GetMouseButtonUp(0)};
}
ButtonState Key(const sinkhole::Input& in, std::string_view k) {
    return {in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k)};
}

constexpr ButtonState kDown{true, true, false}, kHeld{false, true, false}, kUp{false, false, true},
    kIdle{false, false, false};

TEST_F(Input, MouseButtonGoesDownIsHeldAndComesUp) {
    in.PointerDown({100, 200});
    Frame();
    EXPECT_EQ(Mouse(in), kDown);
    EXPECT_EQ(in.mousePosition(), Vec2(100, 200));
    Frame();
    EXPECT_EQ(Mouse(in), kHeld);
    in.PointerUp();
    Frame();
    EXPECT_EQ(Mouse(in), kUp);
    Frame();
    EXPECT_EQ(Mouse(in), kIdle);
}

TEST_F(Input, ReleaseQueuedWithItsPressWaitsForTheNextFrame) {
    // Press and release before one frame (a fast click): the press must be seen, and held for a frame.
    in.PointerDown({10, 10});
    in.PointerUp();
    in.KeyDown(KeyIdOf("R"));
    in.KeyUp(KeyIdOf("R"));
    in.PointerDown({20, 20}); // a second click behind the first one's release keeps its order
    in.PointerUp();
    Frame();
    EXPECT_EQ(Mouse(in), kDown);
    EXPECT_EQ(Key(in, "R"), kDown);
    Frame();
    // The first release and the second press share this frame: released, pressed again, held.
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.mousePosition(), Vec2(20, 20));
    EXPECT_EQ(Key(in, "R"), kUp);
    Frame();
    EXPECT_EQ(Mouse(in), kUp);
    Frame();
    EXPECT_EQ(Mouse(in), kIdle);
}

// Replays record what the observer sees and feed it back: each event must be seen once, in the frame
// it was fed before, even when it waits for a later frame, and feeding it back must give the same state.
TEST_F(Input, TheFrameObserverSeesEachFedEventOnceAndFeedingItBackGivesTheSameFrames) {
    std::vector<std::vector<sinkhole::InputEvent>> seen;
    in.SetFrameObserver(
        [&](std::span<const sinkhole::InputEvent> fed) { seen.emplace_back(fed.begin(), fed.end()); });
    in.PointerDown({10, 10});
    in.PointerUp(); // waits for the next frame
    Frame();
    in.PointerMove({30, 10});
    Frame();
    Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].size(), 2u);
    ASSERT_EQ(seen[1].size(), 1u) << "the waiting release is not seen again";
    EXPECT_EQ(seen[1][0].kind, sinkhole::InputEvent::Kind::PointerMove);
    EXPECT_TRUE(seen[2].empty());

    sinkhole::test::TestWorld other;
    sinkhole::Input& again = sinkhole::InstallInput(other.world);
    std::vector<ButtonState> states;
    for (const auto& frame : seen) {
        for (const sinkhole::InputEvent& e : frame)
            again.Feed(e);
        other.Frames(1);
        states.push_back(Mouse(again));
    }
    EXPECT_EQ(states, (std::vector<ButtonState>{kDown, kUp, kIdle}));
    EXPECT_EQ(again.mousePosition(), Vec2(30, 10));
}

TEST_F(Input, AxesMeasureMovesOnlyInReferencePixels) {
    struct Case {
        int width;
        float expectedX; // 54 px * 1080 / width * 0.1
    };
    for (const Case c : {Case{540, 10.8f}, Case{1080, 5.4f}}) {
        SCOPED_TRACE(c.width);
        in.SetScreenSize(c.width, 1920);
        in.PointerDown({300, 300}); // a press places the pointer: no movement
        Frame();
        EXPECT_EQ(in.mouseAxes(), Vec2(0));
        in.PointerMove({330, 290});
        in.PointerMove({354, 300}); // two moves in one frame add up
        Frame();
        EXPECT_NEAR(in.GetAxis("Mouse X"), c.expectedX, 1e-4);
        EXPECT_NEAR(in.GetAxis("Mouse Y"), 0, 1e-4);
        Frame();
        EXPECT_EQ(in.mouseAxes(), Vec2(0)); // no movement in a frame reads zero
        in.PointerUp();
        Frame();
    }
}

TEST_F(Input, AFrameWithAPressMeasuresMovementFromThePressOn) {
    // Each row: where the pointer goes before the press in the frame, where it presses, where it
    // moves after the press in the same frame, and the "Mouse X" that frame reads (pixels * 0.2).
    struct Row {
        float movedTo, pressedAt, movedAfter;
        float expectedX;
        const char* why;
    };
    const Row rows[] = {
        {280, 280, 280, 0, "the pointer travels 180 px to the press: no drag"},
        {100, 280, 290, 2, "only the 10 px after the press count"},
        {280, 100, 100, 0, "a press away from where the pointer went"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        in.PointerMove({100, 300});
        Frame();
        in.PointerMove({r.movedTo, 300});
        in.PointerDown({r.pressedAt, 300});
        in.PointerMove({r.movedAfter, 300});
        Frame();
        EXPECT_TRUE(in.GetMouseButtonDown(0));
        EXPECT_NEAR(in.GetAxis("Mouse X"), r.expectedX, 1e-4);
        in.PointerUp();
        Frame();
    }
    // A second button pressed while the first drags keeps the drag's movement.
    in.PointerDown({100, 300});
    Frame();
    in.PointerMove({110, 300});
    in.PointerDown({110, 300}, 1);
    Frame();
    EXPECT_NEAR(in.GetAxis("Mouse X"), 2, 1e-4);
}

TEST_F(Input, TouchPhasesFollowTheFinger) {
    in.TouchBegan(7, {50, 60});
    in.TouchMoved(7, {55, 60}); // moved in its first frame: still Began, no delta
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(0));
    EXPECT_EQ(in.GetTouch(0).position, Vec2(55, 60));
    in.TouchMoved(7, {65, 70});
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, 10));
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.TouchEnded(7, {65, 70});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(in.touchCount(), 0);

    in.TouchBegan(8, {1, 1});
    in.TouchCanceled(8); // cancelled before a frame: the touch is still seen beginning
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Mouse(in), kUp);
}

TEST_F(Input, FirstTouchDrivesTheMouseAndASecondFingerDoesNot) {
    in.TouchBegan(3, {100, 100});
    Frame();
    EXPECT_EQ(Mouse(in), kDown);
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100));

    in.TouchBegan(4, {400, 400});
    in.TouchMoved(4, {450, 400});
    Frame();
    EXPECT_EQ(Mouse(in), kHeld);
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100));
    EXPECT_EQ(in.mouseAxes(), Vec2(0));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_EQ(in.GetTouch(1).fingerId, 4);
    ASSERT_NE(in.FindTouch(4), nullptr);
    EXPECT_EQ(in.FindTouch(4)->phase, TouchPhase::Began);

    in.TouchMoved(3, {110, 100});
    Frame();
    EXPECT_NEAR(in.mouseAxes().x, 10 * 1080.0f / 540 * 0.1f, 1e-4);

    in.TouchEnded(3, {110, 100});
    Frame();
    EXPECT_EQ(Mouse(in), kUp);
    // The second finger, still down, does not take the mouse over.
    in.TouchMoved(4, {500, 400});
    Frame();
    EXPECT_EQ(Mouse(in), kIdle);
    EXPECT_EQ(in.mousePosition(), Vec2(110, 100));
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 4);
}

TEST_F(Input, TapsCloseInTimeAndPlaceCountUp) {
    // Each row: frames to wait after the last lift, where the next tap lands, the count it gets.
    struct Row {
        int framesAfterLift;
        Vec2 at;
        int expected;
        const char* why;
    };
    const Row rows[] = {
        {0, {100, 100}, 1, "first tap"},
        {5, {105, 100}, 2, "0.1 s after the lift, 5 px away"},
        {15, {100, 104}, 3, "0.27 s after the lift"},
        {25, {100, 100}, 1, "0.43 s after the lift: too late"},
        {2, {200, 100}, 1, "100 px away (the radius is 27 px at 540 wide): too far"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        tw.Frames(r.framesAfterLift);
        in.TouchBegan(1, r.at);
        Frame();
        EXPECT_EQ(in.GetTouch(0).tapCount, r.expected);
        in.TouchEnded(1, r.at);
        Frame();
    }
}

TEST_F(Input, KeysByNameAndByIdAnyCase) {
    const KeyId space = KeyIdOf("Space");
    ASSERT_TRUE(space.IsValid());
    EXPECT_EQ(KeyIdOf("space"), space);
    EXPECT_EQ(KeyName(KeyIdOf("r")), "R");
    EXPECT_FALSE(KeyIdOf("NoSuchKey").IsValid());

    in.KeyDown(KeyIdOf("r"));
    in.KeyDown(space);
    Frame();
    EXPECT_EQ(Key(in, "R"), kDown);
    EXPECT_TRUE(in.GetKeyDown(space));
    EXPECT_FALSE(in.GetKeyDown("M"));
    in.KeyDown(space); // a repeat while held is not a new press
    Frame();
    EXPECT_EQ(Key(in, "Space"), kHeld);
}

TEST_F(Input, BadQueriesReadSafeValuesAndWarnOnce) {
    Frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(in.GetMouseButton(7));
        EXPECT_EQ(in.GetAxis("Horizontal"), 0);
        EXPECT_FALSE(in.GetKeyDown("NoSuchKey"));
        EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    }
    EXPECT_EQ((*tw.log).CountContaining("mouse buttons are 0, 1 and 2"), 1u);
    EXPECT_EQ((*tw.log).CountContaining("unknown axis 'Horizontal'"), 1u);
    EXPECT_EQ((*tw.log).CountContaining("unknown key name 'NoSuchKey'"), 1u);
    EXPECT_EQ((*tw.log).CountContaining("GetTouch index out of range"), 1u);
}

TEST_F(Input, InstallingTwiceKeepsOneModuleAndOneHook) {
    sinkhole::Input& again = sinkhole::InstallInput(tw.world);
    EXPECT_EQ(&again, &in);
    in.PointerDown({1, 1});
    Frame(); // a second hook would have cleared the press before the frame's callbacks
    EXPECT_TRUE(in.GetMouseButtonDown(0));
}

} // namespace
