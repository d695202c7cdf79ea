// The run's interface pieces that read the runner: the progress bar of the road up to the finish, and
// the call made once as the runner comes near (a crowd that flees).
#include <gtest/gtest.h>

#include "platform/ui/components.h"
#include "player/approach_call.h"
#include "player/road_progress.h"
#include "player_world.h"

namespace sinkhole::test {
namespace {

TEST(RoadProgress, FillsWithTheRoadTravelledUpToTheFinish) {
    PlayerWorld w;
    w.MakeRunner(10);
    GameObject& finish = w.world.CreateObject("Finish");
    finish.transform().SetPosition(Vec3(2, 0, 200)); // beside the track: its nearest point counts
    Image& fill = w.world.CreateObject("Fill").AddComponent<Image>();
    RoadProgress& bar = w.world.CreateObject("Hud").AddComponent<RoadProgress>();
    bar.Fill = Ref<Image>(&fill);
    bar.Finish = Ref<Transform>(&finish.transform());
    w.Frames(1);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0);
    w.follower->SetDistance(50);
    w.Frames(1);
    EXPECT_NEAR(fill.fillAmount, 0.25f, 0.01f);
    w.follower->SetDistance(600); // past the finish: full, not more
    w.Frames(1);
    EXPECT_FLOAT_EQ(fill.fillAmount, 1);
}

struct Counter : Component {
    int calls = 0;
    void Count() { ++calls; }
    static void Reflect(TypeBuilder<Counter>& t) { t.Name("Counter").Method("Count", &Counter::Count); }
};

TEST(ApproachCall, CallsOnceWhenTheRunnerComesWithinItsDistance) {
    PlayerWorld w;
    w.MakeRunner(10);
    GameObject& crowd = w.world.CreateObject("Crowd");
    crowd.transform().SetPosition(Vec3(3, 0, 40));
    Counter& counter = crowd.AddComponent<Counter>();
    ApproachCall& call = crowd.AddComponent<ApproachCall>();
    call.Distance = 12;
    Binding b;
    b.component = Ref<Component>(&counter);
    b.method = "Count";
    call.OnNear = {b};
    w.follower->SetDistance(25); // 15.3 away
    w.Frames(2);
    EXPECT_EQ(counter.calls, 0);
    w.follower->SetDistance(30); // 10.4 away
    w.Frames(2);
    w.follower->SetDistance(40);
    w.Frames(2);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(call.Used);
    EXPECT_EQ(w.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole::test
