#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "platform/core/event.h"
#include "platform/core/run_event.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
struct Listener : Component {
    std::vector<int>* calls = nullptr;
    int id = 0;
    Event<int>* event = nullptr;
    bool leaveOnCall = false;
    void OnValue(int v) {
        calls->push_back(id * 100 + v);
        if (leaveOnCall) event->Unsubscribe(this, &Listener::OnValue);
    }
    void Other(int) { calls->push_back(-id); }
    void Boom(int) { throw std::runtime_error("listener failed"); }
};

struct EventFixture : ::testing::Test {
    test::TestWorld t;
    Event<int> event{"OnTest"};
    std::vector<int> calls;
    Listener& Make(int id) {
        auto& l = t.world.CreateObject("L" + std::to_string(id)).AddComponent<Listener>();
        l.calls = &calls;
        l.id = id;
        l.event = &event;
        return l;
    }
};
} // namespace

TEST_F(EventFixture, RaiseCallsEntriesInSubscriptionOrderAndEmptyRaiseDoesNothing) {
    event.Raise(1);
    EXPECT_TRUE(calls.empty());
    auto& a = Make(1);
    auto& b = Make(2);
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnValue);
    event.Raise(7);
    EXPECT_EQ(calls, (std::vector<int>{207, 107}));
}

TEST_F(EventFixture, ListenerLeavingDuringRaiseIsStillCalledOnceAndNotNextTime) {
    auto& a = Make(1);
    auto& b = Make(2);
    a.leaveOnCall = true;
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&b, &Listener::OnValue);
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<int>{101, 201, 202}));
}

TEST_F(EventFixture, DuplicatesAreCalledPerEntryAndUnsubscribeRemovesTheLastEqualOne) {
    auto& a = Make(1);
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&a, &Listener::Other);
    event.Subscribe(&a, &Listener::OnValue);
    event.Raise(5);
    EXPECT_EQ(calls, (std::vector<int>{105, -1, 105}));
    calls.clear();
    event.Unsubscribe(&a, &Listener::OnValue);
    event.Raise(6);
    EXPECT_EQ(calls, (std::vector<int>{106, -1}))
        << "the last equal entry goes, the earlier one stays in place";
}

TEST_F(EventFixture, UnsubscribingAnAbsentEntryLeavesTheListUnchanged) {
    auto& a = Make(1);
    auto& b = Make(2);
    event.Subscribe(&a, &Listener::OnValue);
    event.Unsubscribe(&b, &Listener::OnValue);
    event.Unsubscribe(&a, &Listener::Other);
    EXPECT_EQ(event.size(), 1u);
}

TEST_F(EventFixture, FailingListenerDoesNotSkipTheOthersAndIsCountedOnce) {
    auto& a = Make(1);
    auto& b = Make(2);
    event.Subscribe(&a, &Listener::Boom);
    event.Subscribe(&b, &Listener::OnValue);
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{203}));
    EXPECT_EQ(t.world.faultCount(), 1);
    ASSERT_EQ(t.events.OfType("fault").size(), 1u);
    EXPECT_EQ(t.events.OfType("fault")[0].fields["callback"], "OnTest");
    EXPECT_EQ(t.events.OfType("fault")[0].fields["object"], "L1");
}

TEST_F(EventFixture, EntriesOfDestroyedComponentsAreSkipped) {
    auto& a = Make(1);
    event.Subscribe(&a, &Listener::OnValue);
    t.world.Destroy(a.gameObject());
    t.Frames(1);
    event.Raise(1);
    EXPECT_TRUE(calls.empty());
}

// Changes made during a raise count from the next one, also those that subscribing in place (outside a
// raise) would otherwise make to the very list being walked.
TEST_F(EventFixture, ChangesDuringRaiseCountFromTheNextRaise) {
    struct Changer : Component {
        Event<int>* event = nullptr;
        Listener* joiner = nullptr;
        Listener* later = nullptr;
        void OnValue(int) {
            if (!joiner) return;
            for (int i = 0; i < 20; ++i) // enough to outgrow the list's room
                event->Subscribe(joiner, &Listener::OnValue);
            event->Unsubscribe(later, &Listener::OnValue);
            joiner = nullptr;
        }
    };
    auto& later = Make(2);
    auto& joiner = Make(3);
    auto& changer = t.world.CreateObject("Changer").AddComponent<Changer>();
    changer.event = &event;
    changer.joiner = &joiner;
    changer.later = &later;
    event.Subscribe(&changer, &Changer::OnValue);
    event.Subscribe(&later, &Listener::OnValue);
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<int>{201})) << "the entry removed during the raise is still called";
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, std::vector<int>(20, 302));
}

// An unload unsubscribes listeners in the order they came; the entries that stay keep their order and
// each later unsubscribe still finds its own entry, also once the emptied places have been dropped.
TEST_F(EventFixture, UnsubscribingInArrivalOrderKeepsTheRestInOrderAcrossCompaction) {
    std::vector<Listener*> ls;
    for (int id = 1; id <= 40; ++id) {
        ls.push_back(&Make(id));
        event.Subscribe(ls.back(), &Listener::OnValue);
    }
    event.Subscribe(ls[0], &Listener::OnValue); // a second entry of the first listener, at the end
    for (int i = 0; i < 36; ++i)
        if (i % 4 != 3) event.Unsubscribe(ls[static_cast<size_t>(i)], &Listener::OnValue);
    EXPECT_EQ(event.size(), 14u);
    event.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{100, 400, 800, 1200, 1600, 2000, 2400, 2800, 3200, 3600, 3700, 3800,
                                       3900, 4000}))
        << "the first listener's later entry went, its earlier one stays in place";
    calls.clear();
    event.Unsubscribe(ls[0], &Listener::OnValue);
    event.Unsubscribe(ls[3], &Listener::OnValue);
    event.Subscribe(ls[1], &Listener::OnValue);
    event.Raise(1);
    EXPECT_EQ(calls,
              (std::vector<int>{801, 1201, 1601, 2001, 2401, 2801, 3201, 3601, 3701, 3801, 3901, 4001, 201}));
}

// The index keeps its keys in runs of neighbouring slots and closes the gap a key leaves by moving
// later keys of the run back: after any mix of filing and erasing, every key still filed is found
// with its place and no erased one is. A few handler values over many components make long runs
// that wrap past the end of the table.
TEST(EventIndex, FindsWhatIsFiledThroughAnyMixOfFilingAndErasing) {
    EventIndex index;
    std::unordered_map<uint64_t, uint32_t> expected;
    const auto keyOf = [](uint64_t n) {
        EventKey k{{static_cast<uint32_t>(n / 3 + 1), 1}, {}};
        k.handler[0] = static_cast<unsigned char>(n % 3);
        return k;
    };
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step) {
        const uint64_t n = random() % 300;
        const size_t slot = index.Find(keyOf(n));
        ASSERT_EQ(slot != EventIndex::kMissing, expected.count(n) == 1) << "key " << n << " at step " << step;
        if (slot != EventIndex::kMissing && random() % 2 == 0) {
            EXPECT_EQ(index.PlaceAt(slot), expected[n]);
            index.EraseAt(slot);
            expected.erase(n);
        } else {
            const auto place = static_cast<uint32_t>(step);
            const uint32_t before = index.Put(keyOf(n), place);
            EXPECT_EQ(before, expected.count(n) ? expected[n] : EventIndex::kNone);
            expected[n] = place;
        }
        ASSERT_EQ(index.size(), expected.size());
    }
    for (uint64_t n = 0; n < 300; ++n) {
        const size_t slot = index.Find(keyOf(n));
        ASSERT_EQ(slot != EventIndex::kMissing, expected.count(n) == 1) << "key " << n;
        if (slot != EventIndex::kMissing) {
            EXPECT_EQ(index.PlaceAt(slot), expected[n]);
        }
    }
}
