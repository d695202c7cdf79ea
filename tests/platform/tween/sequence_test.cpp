// Sequences and delayed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tween_fixture.h"

namespace sinkhole::test {
namespace {

using SequenceTest = TweenWorld;

TEST_F(SequenceTest, AStepAndAnIntervalLoopedNTimesRunTheStepNTimesATenthApart) {
    for (int loops : {0, 1, 3, 8}) {
        TestWorld fresh;
        Tweens& tw = InstallTweens(fresh.world);
        std::vector<double> stepTimes;
        double completedAt = -1;
        Sequence burst = tw.NewSequence();
        burst.AppendCallback([&] { stepTimes.push_back(fresh.world.time.time); }).AppendInterval(0.1f);
        burst.SetLoops(loops).OnComplete([&] { completedAt = fresh.world.time.time; });
        fresh.RunFor(2);
        const size_t plays = loops == 0 ? 1 : static_cast<size_t>(loops);
        ASSERT_EQ(stepTimes.size(), plays) << loops;
        EXPECT_NEAR(stepTimes[0], kFrame, 1e-6) << "the first step runs on the first update";
        for (size_t i = 1; i < stepTimes.size(); ++i)
            EXPECT_NEAR(stepTimes[i] - stepTimes[0], 0.1 * static_cast<double>(i), kFrame + 1e-6) << loops;
        EXPECT_NEAR(completedAt, 0.1 * static_cast<double>(plays), kFrame + 1e-6) << loops;
    }
}

TEST_F(SequenceTest, OneLongFramePassingSeveralStepsRunsEveryCallbackInOrder) {
    float x = 0;
    std::vector<std::string> calls;
    Sequence seq = tweens.NewSequence();
    seq.AppendCallback([&] { calls.push_back("a"); })
        .Append(Linear(x, 1, 0.05f).OnComplete([&] { calls.push_back("tween done"); }))
        .AppendCallback([&] { calls.push_back(x == 1 ? "b after tween" : "b before tween"); })
        .AppendInterval(0.05f);
    seq.SetLoops(2).OnStepComplete([&] { calls.push_back("pass"); }).OnComplete([&] {
        calls.push_back("end");
    });
    world.Frame(0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "tween done", "b after tween", "pass", "a", "tween done",
                                               "b after tween", "pass", "end"}));
}

TEST_F(SequenceTest, TweensInsideReadTheirStartWhenTheTimelineReachesThem) {
    // A door that rises, waits, then slides from wherever it is when its turn comes.
    float rise = 0, slide = 0;
    Sequence seq = tweens.NewSequence();
    seq.AppendInterval(0.5f)
        .Append(Linear(rise, 1, 1))
        .AppendInterval(0.5f)
        .Append(Linear(slide, 10, 0.5f))
        .Join(Linear(rise, 2, 0.5f));
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    RunFor(1.0);
    EXPECT_NEAR(rise, 0.5f, 0.02f);
    EXPECT_EQ(slide, 0);
    slide = 4; // before the slide starts: it starts from here
    RunFor(1.25);
    EXPECT_NEAR(slide, 7, 0.2f);
    EXPECT_NEAR(rise, 1.5f, 0.05f); // the joined tween runs alongside, from where the first left it
    RunFor(0.5);
    EXPECT_EQ(slide, 10);
    EXPECT_EQ(rise, 2);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, RestartingPassesRewindTheirTweens) {
    float x = 0;
    std::vector<float> atPassStart;
    Sequence seq = tweens.NewSequence();
    seq.Append(Linear(x, 1, 0.1f)).AppendCallback([&] { atPassStart.push_back(x); });
    seq.InsertCallback(0, [&] { atPassStart.push_back(x); }).SetLoops(3);
    RunFor(0.5);
    // Each pass starts from 0 again and ends at 1.
    EXPECT_EQ(atPassStart, (std::vector<float>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(x, 1);
}

TEST_F(SequenceTest, YoyoPassesReplayTweensThatFinishedEarlierInTheTimeline) {
    // The first tween ends long before the pass does; every later pass must play it again.
    float first = 0, second = 0;
    Sequence seq = tweens.NewSequence();
    seq.Append(Linear(first, 1, 0.1f)).Append(Linear(second, 1, 0.4f));
    seq.SetLoops(3, LoopType::Yoyo);
    RunFor(0.3);
    EXPECT_EQ(first, 1);
    EXPECT_GT(second, 0);
    RunFor(0.65); // near the end of the backward pass: the second back to 0, the first on its way down
    EXPECT_EQ(second, 0);
    EXPECT_LT(first, 1);
    RunFor(0.3); // the third pass, forward again
    EXPECT_EQ(first, 1);
    EXPECT_GT(second, 0);
    RunFor(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KillingASequenceStopsTheTweensItHolds) {
    float x = 0;
    Tween inner = Linear(x, 1, 1);
    Sequence seq = tweens.NewSequence();
    seq.Append(inner);
    RunFor(0.5);
    seq.Kill();
    const float stopped = x;
    RunFor(1);
    EXPECT_EQ(x, stopped);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, RefusesTweensThatCannotJoinIt) {
    float x = 0;
    Tween running = Linear(x, 1, 1);
    world.HeadlessFrame();
    host.log->lines.clear();
    Sequence seq = tweens.NewSequence();
    seq.Append(running); // started already
    seq.Append(Tween{}); // dead handle
    EXPECT_EQ(LogLines("cannot add a tween"), 2u);
    EXPECT_TRUE(running.IsPlaying()); // left where it was, still running on its own
    RunFor(1);
    EXPECT_EQ(x, 1);
}

using DelayedCallTest = TweenWorld;

TEST_F(DelayedCallTest, CountsRealTimeWhileTheGameIsFrozen) {
    world.time.timeScale = 0;
    double firedAt = -1, scaledFiredAt = -1;
    tweens.DelayedCall(3, [&] { firedAt = world.time.unscaledTime; });
    tweens.DelayedCall(
        3, [&] { scaledFiredAt = world.time.unscaledTime; }, false);
    RunFor(2.9);
    EXPECT_EQ(firedAt, -1);
    RunFor(0.2);
    EXPECT_NEAR(firedAt, 3, kFrame + 1e-6);
    RunFor(5);
    EXPECT_EQ(scaledFiredAt, -1); // one that follows the time scale waits as long as the freeze lasts
}

TEST_F(DelayedCallTest, AnEndlessCallRepeatsAndStartsOnce) {
    // The shape of an attack loop: a start callback, then a call every interval until everything is killed.
    int starts = 0, calls = 0;
    std::vector<double> callTimes;
    tweens
        .DelayedCall(0.5f,
                     [&] {
                         ++calls;
                         callTimes.push_back(world.time.unscaledTime);
                     })
        .SetLoops(-1)
        .OnStart([&] { ++starts; });
    world.HeadlessFrame();
    EXPECT_EQ(starts, 1);
    RunFor(2.6 - kFrame);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(callTimes.back(), 2.5, kFrame + 1e-6);
    tweens.KillAll();
    RunFor(1);
    EXPECT_EQ(calls, 5);
}

TEST_F(DelayedCallTest, StartRunsOnTheFirstUpdateAndCompleteAfterTheCall) {
    std::vector<std::string> order;
    tweens.DelayedCall(0.25f, [&] { order.push_back("call"); })
        .OnStart([&] { order.push_back("start"); })
        .OnComplete([&] { order.push_back("complete"); });
    EXPECT_TRUE(order.empty());
    world.HeadlessFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"start"}));
    RunFor(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "call", "complete"}));
}

} // namespace
} // namespace sinkhole::test
