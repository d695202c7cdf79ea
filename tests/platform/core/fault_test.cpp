/*
 * Provokes faults inside component callbacks and routines and checks that the world counts them,
 * reports them and keeps running. The failing components either use a Ref that was never set or
 * throw after a wait. Each test builds its own TestWorld, steps it with Frames, then reads the
 * fault count or the captured log.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace sinkhole;

namespace {
struct NeedsTarget : Component {
    Ref<GameObject> target;
    int updates = 0;
    void Update() override {
        // Counted before the faulting line, so it tells how often Update was called, not how often
        // it finished.
        ++updates;
        target->SetActive(false); // the target was never set
    }
    static void Reflect(TypeBuilder<NeedsTarget>& t) { t.Name("NeedsTarget"); }
};
struct Counter : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
} // namespace

TEST(FaultBarrier, AbsentReferenceCostsOneCallbackAndTheFrameGoesOn) {
    test::TestWorld t;
    auto& broken = t.world.CreateObject("Broken").AddComponent<NeedsTarget>();
    auto& after = t.world.CreateObject("After").AddComponent<Counter>();
    t.Frames(3);
    EXPECT_EQ(broken.updates, 3);
    EXPECT_EQ(after.updates, 3) << "components after the failing one still update";
    EXPECT_EQ(t.world.faultCount(), 3);
    size_t errors = 0;
    for (auto& l : t.log->lines)
        if (l.level == LogLevel::Error) {
            ++errors;
            EXPECT_NE(l.text.find("NeedsTarget.Update on 'Broken'"), std::string::npos) << l.text;
        }
    EXPECT_EQ(errors, 3u);
}

TEST(FaultBarrier, FailingRoutineEndsAloneAndIsReported) {
    test::TestWorld t;
    struct Waiter : Component {
        int steps = 0;
        Routine Run() {
            ++steps;
            co_await WaitForSeconds(0.05);
            ++steps;
            // Thrown after the wait, so it surfaces while the world resumes the routine during a
            // frame and not inside StartRoutine.
            throw std::runtime_error("routine broke");
        }
    };
    auto& w = t.world.CreateObject("W").AddComponent<Waiter>();
    w.StartRoutine(w.Run());
    EXPECT_EQ(w.steps, 1) << "a routine runs at once up to its first wait";
    t.Frames(10);
    EXPECT_EQ(w.steps, 2);
    EXPECT_EQ(t.world.faultCount(), 1);
}

namespace {
struct NeedsCollider : Component {
    Ref<Counter> counter;
    void Update() override { ++counter->updates; }
};
struct NoSuchModule {};
} // namespace

// A fault names what is missing in words and says how to mend it.
TEST(FaultBarrier, MessagesNameTheMissingTypeAndTheFix) {
    test::TestWorld t;
    t.world.CreateObject("Needy").AddComponent<NeedsCollider>();
    t.Frames(1);
    ASSERT_EQ(t.log->CountContaining("reference to an absent Counter"), 1u);
    EXPECT_EQ(t.log->CountContaining("set the field in the scene file"), 1u);
    // Get is called outside a frame here, so its exception reaches the test directly and is read
    // from what() instead of the log.
    try {
        t.world.Get<NoSuchModule>();
        FAIL() << "a missing module must throw";
    } catch (const std::logic_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("engine module NoSuchModule is not set up"), std::string::npos) << text;
        EXPECT_NE(text.find("world.Emplace<NoSuchModule>()"), std::string::npos) << text;
    }
}
