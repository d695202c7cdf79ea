// The battery toy: it stops the runner, takes batteries into its sockets at one point of score each,
// comes to life, rises, and lets the runner go on while things are left, else loses the round.
#include <gtest/gtest.h>

#include "finale_fixture.h"
#include "pickups/doll.h"

namespace sinkhole::test {
namespace {

constexpr double kFrameSlack = 0.04;

struct DollWorld : FinaleWorld {
    explicit DollWorld(int things, bool Doll::*kind = &Doll::rocket) : FinaleWorld(0) {
        GameObject& o = Object("Toy");
        o.transform().SetPosition(Vec3(0, 0, 20));
        toyCollider = &Collide<BoxCollider>(o, Vec3(3), true);
        toy = &o.AddComponent<Doll>();
        for (int k = 0; k < 2; ++k) {
            GameObject& s = Object("ToySocket" + std::to_string(k), "Untagged", &o.transform());
            s.transform().SetLocalPosition(Vec3(static_cast<float>(k), 2, 0));
            toy->batteriesPos.emplace_back(&s);
        }
        for (int k = 0; k < 2; ++k) {
            GameObject& flame = Object("Flame" + std::to_string(k), "Untagged", &o.transform());
            flame.SetActive(false);
            toy->RocketFire.emplace_back(&flame);
        }
        toy->roboAnim = Ref<Animator>(&Rig("RoboRig"));
        toy->DanceAnim = Ref<Animator>(&Rig("DanceRig"));
        toy->helicopterAnim = Ref<Animator>(&Rig("HelicopterRig"));
        toy->*kind = true;
        things_ = Gathered(things);
        scaler->AddScore(10, 0);
        Frames(1); // the toy takes the collector on its first frame
        player = &Collide<BoxCollider>(Object("PlayerBody", "Player"));
    }
    Animator& Rig(const char* name) {
        Animator& a = Object(name).AddComponent<Animator>();
        a.controller = "anim/bot.controller.json";
        a.SetEnabled(false);
        return a;
    }
    /// The runner reaches the toy; returns the unscaled time of the entry.
    double Reach() {
        toy->OnTriggerEnter(*player);
        return world.time.unscaledTime;
    }
    bool RunnerStopped() const { return runner->movementDoll && !runner->sf->follow; }
    float ToyHeight() const { return toy->transform().position().y; }

    Doll* toy = nullptr;
    BoxCollider* toyCollider = nullptr;
    Collider* player = nullptr;
    std::vector<GameObject*> things_;
};

TEST(Doll, TakesOneBatteryPerSocketAndLetsTheRunnerGoOnWithThingsLeft) {
    DollWorld w(4);
    const double start = w.Reach();
    EXPECT_TRUE(w.RunnerStopped());
    EXPECT_FALSE(w.toyCollider->enabled());

    w.RunUntil(start, 0.3, [] {});
    EXPECT_EQ(w.collector->CollectedItems.size(), 2u);
    EXPECT_FLOAT_EQ(w.scaler->TotalScore, 8); // one point per battery
    EXPECT_EQ(w.toy->i, 2);
    EXPECT_FALSE(w.things_[2]->activeSelf());

    w.RunUntil(start, 2 - kFrameSlack, [] {});
    EXPECT_FLOAT_EQ(w.ToyHeight(), 0); // the rise starts 2 s after the toy was reached
    // The third step (at 0.2 s) found the sockets full: the runner goes on 2 s of real time later.
    w.RunUntil(start, 2.2 - kFrameSlack, [] {});
    EXPECT_TRUE(w.RunnerStopped());
    EXPECT_GT(w.ToyHeight(), 0);
    w.RunUntil(start, 2.2 + kFrameSlack, [] {});
    EXPECT_FALSE(w.runner->movementDoll);
    EXPECT_TRUE(w.runner->sf->follow);

    w.RunUntil(start, 4.1, [] {});
    EXPECT_FLOAT_EQ(w.ToyHeight(), 30);
    for (int n = 0; n < 2; ++n) {
        const Transform& t = w.things_[static_cast<size_t>(n)]->transform();
        EXPECT_EQ(t.parent(), &w.toy->transform());
        EXPECT_NEAR(glm::distance(t.localPosition(),
                                  w.toy->batteriesPos[static_cast<size_t>(n)]->transform().localPosition()),
                    0, 1e-4f);
        EXPECT_FALSE(t.gameObject().GetComponent<Collider>()->enabled());
    }
    w.RunUntil(start, 6, [] {});
    EXPECT_FALSE(w.round->Lose_Panel->activeSelf());
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Doll, EachKindComesToLifeItsOwnWay) {
    const struct {
        const char* what;
        bool Doll::*kind;
    } cases[] = {{"rocket", &Doll::rocket},
                 {"robot", &Doll::Robo},
                 {"dancer", &Doll::DanceChar},
                 {"helicopter", &Doll::helicopter}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DollWorld w(3, k.kind);
        const double start = w.Reach();
        const Doll& d = *w.toy;
        EXPECT_EQ(d.RocketFire[0]->activeSelf() && d.RocketFire[1]->activeSelf(), k.kind == &Doll::rocket);
        EXPECT_EQ(d.roboAnim->enabled(), k.kind == &Doll::Robo);
        EXPECT_EQ(d.DanceAnim->IsTriggerSet(Animator::StringToHash("Dance")), k.kind == &Doll::DanceChar);
        EXPECT_EQ(d.helicopterAnim->enabled(), k.kind == &Doll::helicopter);
        w.RunUntil(start, 4.1, [] {});
        EXPECT_FLOAT_EQ(w.ToyHeight(), 30);
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

TEST(Doll, WithNothingLeftTheRunnerStaysAndTheLosePanelShowsThreeRealSecondsLater) {
    const struct {
        const char* what;
        int things;
    } cases[] = {{"as many as sockets", 2}, {"fewer", 1}, {"none", 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DollWorld w(k.things);
        const double start = w.Reach();
        const double lastStep = 0.1 * k.things; // the step that finds the list empty
        w.RunUntil(start, lastStep + 3 - kFrameSlack, [] {});
        EXPECT_FALSE(w.round->Lose_Panel->activeSelf());
        w.RunUntil(start, lastStep + 3 + kFrameSlack, [] {});
        EXPECT_TRUE(w.round->Lose_Panel->activeSelf());
        w.RunUntil(start, 8, [] {});
        EXPECT_TRUE(w.RunnerStopped());
        EXPECT_FLOAT_EQ(w.scaler->TotalScore, 10.0f - static_cast<float>(k.things));
        // Nothing gathered: the toy stays lifeless where it stands.
        EXPECT_EQ(w.toy->RocketFire[0]->activeSelf(), k.things > 0);
        EXPECT_FLOAT_EQ(w.ToyHeight(), k.things > 0 ? 30.0f : 0.0f);
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

} // namespace
} // namespace sinkhole::test
