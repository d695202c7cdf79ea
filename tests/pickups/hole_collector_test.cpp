// The collector: gathering what falls through the hole, the finish-line switch, both ways of
// shooting, and the robot transformation that follows when the ammunition runs out.
#include <gtest/gtest.h>

#include "enemies/projectile.h"
#include "flow/finish_line.h"
#include "hole_fixture.h"
#include "pickups/collector.h"
#include "pickups/destroyer.h"
#include "platform/camera/camera.h"
#include "platform/tween/scene_tween.h"
#include "support/temp_folder.h"

namespace sinkhole::test {
namespace {

/// Counts how often its object is switched on, to see effects being restarted.
struct EnableProbe : Component {
    // The enable that comes with creation counts too, so an untouched effect reads 1 and tests
    // expect 1 plus the number of restarts.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

struct CollectorWorld : HoleWorld {
    /// A content root with the robots' controller.
    TempFolder content{"sinkhole-hole-collector"};

    CollectorWorld() {
        InstallCameras(world);
        content.Write("anim/bot.controller.json",
                      R"({"triggers": ["Transform"], "states": [{"name": "Car"}]})");
        InstallAnimation(world, content.path());
        scaler = &Scaler();
        Sound({"Collect", "Shot"});
        GameObject& o = Object("Collector");
        // Lies 5 below the origin, so that a thing released at the origin drops into the trigger.
        o.transform().SetPosition(Vec3(0, -5, 0));
        trigger = &Collide<BoxCollider>(o, Vec3(6, 2, 6), true);
        collector = &o.AddComponent<Collector>();
        Collector& c = *collector;
        c._collider = Ref<Collider>(trigger);
        c.CollectSFX = {"Collect"};
        c.ShootSFX = {"Shot"};
        c.ShootPoint = Ref<Transform>(&Object("ShootPoint").transform());
        // Differs from the collector's own position, so a shot thing found here must have been
        // moved.
        c.ShootPoint->SetPosition(Vec3(0, 3, 10));
        c.ShootFX = Ref<GameObject>(&Probe("ShootFX"));
        c.CollectFX = {Ref<GameObject>(&Probe("CollectFX0")), Ref<GameObject>(&Probe("CollectFX1"))};
        c.SuckFX = Ref<GameObject>(&Object("SuckFX"));
        c.ScoreText = Ref<GameObject>(&Object("ScoreText"));
        // The score display starts hidden and the fill bar shown, the reverse of what the
        // collector's first frame has to leave behind. Without this the first test would pass even
        // if nothing happened.
        c.ScoreText->SetActive(false);
        c.Fillbar = Ref<GameObject>(&Object("Fillbar"));
        c.Car = Ref<SkinnedMeshRenderer>(&Object("Car").AddComponent<SkinnedMeshRenderer>());
        c.Bot = Ref<SkinnedMeshRenderer>(&Object("Bot").AddComponent<SkinnedMeshRenderer>());
        c.EnemyCar = Ref<SkinnedMeshRenderer>(&Object("EnemyCar").AddComponent<SkinnedMeshRenderer>());
        c.EnemyBot = Ref<SkinnedMeshRenderer>(&Object("EnemyBot").AddComponent<SkinnedMeshRenderer>());
        // Both sides begin as cars with their robot renderers off. Transformed needs this starting
        // state, or part of its condition would hold from the beginning.
        c.Bot->SetEnabled(false);
        c.EnemyBot->SetEnabled(false);
        Animator& rig = Object("Rig").AddComponent<Animator>();
        rig.controller = "anim/bot.controller.json";
        c.TransformToBot = Ref<Animator>(&rig);
        Animator& enemyRig = Object("EnemyRig").AddComponent<Animator>();
        enemyRig.controller = "anim/bot.controller.json";
        enemyRig.SetEnabled(false);
        c.EnemyToBot = Ref<Animator>(&enemyRig);
        SceneTween& bot = Object("BotTween").AddComponent<SceneTween>();
        // Must not start by itself, because Transformed takes a running tween as a sign that the
        // transformation began.
        bot.playOnStart = false;
        bot.kind = SceneTweenKind::LocalPosition;
        bot.end = Vec3(0, 5, 0);
        c.PlayerBot = Ref<SceneTween>(&bot);
        c.PlayerCam = Ref<GameObject>(&Object("PlayerCam"));
        c.PlayerCam->AddComponent<VirtualCamera>();
        c.FinalCam = Ref<GameObject>(&Object("FinalCam"));
        // Lies below the 10 that the player's camera has at first. The handover is then visible as
        // a change from 10 and 5 to 1 and 10.
        c.FinalCam->AddComponent<VirtualCamera>().Priority = 5;
        // Lets the collector do its first-frame work before a test looks at it or feeds it.
        Frames(1);
    }
    GameObject& Probe(const char* name) {
        GameObject& o = Object(name);
        o.AddComponent<EnableProbe>();
        return o;
    }
    int Enables(const Ref<GameObject>& o) const { return o->GetComponent<EnableProbe>()->enables; }

    /// A gathered-looking thing: a Destroyer on a root with its collider on a child.
    GameObject& Thing(const char* name) {
        // The Destroyer sits on the root and the collider on a child, so the collector is handed
        // the child's collider but must store the root. Tests compare the list entries with the
        // root's transform.
        GameObject& o = Object(name, "Collectible");
        o.AddComponent<Destroyer>();
        Collide<BoxCollider>(Object("Mesh", "Collectible", &o.transform()));
        return o;
    }
    /// An item projectile hidden under the collector, already in the list.
    Projectile& Ammo(const char* name) {
        GameObject& o = Object(name, "Collectible", &collector->transform());
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.SetKinematic(true);
        Projectile& p = o.AddComponent<Projectile>();
        p.RB = Ref<Rigidbody>(&rb);
        o.SetActive(false);
        // Goes straight into the list without a trigger entry, so no gathering sound or score
        // mixes with what the shooting tests count. Calls append, so the first Ammo made is the
        // first one shot.
        collector->CollectedItems.emplace_back(&o.transform());
        return p;
    }
    bool Transformed() const {
        const Collector& c = *collector;
        // Requires both sides' renderers, both animators and the player's tween together. A false
        // result therefore means that at least one part has not happened, not that nothing has
        // changed.
        return c.EnemyBot->enabled() && !c.EnemyCar->enabled() && c.EnemyToBot->enabled() &&
               c.Bot->enabled() && !c.Car->enabled() &&
               c.TransformToBot->IsTriggerSet(Animator::StringToHash("Transform")) &&
               c.PlayerBot->tween().IsActive();
    }
    int Priority(const Ref<GameObject>& cam) const { return cam->GetComponent<VirtualCamera>()->Priority; }

    PlayerScaler* scaler = nullptr;
    BoxCollider* trigger = nullptr;
    Collector* collector = nullptr;
};

TEST(Collector, RegistersItselfAndShowsTheScoreDisplayOnItsFirstFrame) {
    CollectorWorld w;
    EXPECT_EQ(Collector::instance.get(), w.collector);
    EXPECT_TRUE(w.collector->ScoreText->activeSelf());
    EXPECT_FALSE(w.collector->Fillbar->activeSelf());
    EXPECT_TRUE(w.collector->CollectedItems.empty());
}

TEST(Collector, KeepsWhatFallsInAndPlaysTheGatheringSoundForEveryEntry) {
    CollectorWorld w;
    Collector& c = *w.collector;
    GameObject& first = w.Thing("First");
    GameObject& second = w.Thing("Second");
    // Separates keeping from scoring: this thing must still enter the list while adding nothing to
    // the score.
    second.GetComponent<Destroyer>()->Used = true; // gave its score already: still kept
    GameObject& stone = w.Object("Stone");
    BoxCollider& stoneCollider = w.Collide<BoxCollider>(stone);

    c.OnTriggerEnter(*first.transform().children()[0]->gameObject().GetComponent<Collider>());
    c.OnTriggerEnter(*second.transform().children()[0]->gameObject().GetComponent<Collider>());
    // The stone is not kept and restarts no effect, yet it plays the sound. That is why the checks
    // below expect two list entries and two restarts on top of the first enable, but three sounds.
    c.OnTriggerEnter(stoneCollider);

    ASSERT_EQ(c.CollectedItems.size(), 2u);
    EXPECT_EQ(c.CollectedItems[0].get(), &first.transform());
    EXPECT_EQ(c.CollectedItems[1].get(), &second.transform());
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FLOAT_EQ(w.scaler->TotalScore, 10); // only the fresh thing scores
    for (const Ref<GameObject>& fx : c.CollectFX)
        EXPECT_EQ(w.Enables(fx), 1 + 2);
    EXPECT_EQ(w.Played("Player"), (std::vector<std::string>{"Collect", "Collect", "Collect"}));
}

TEST(Collector, GathersThroughItsTriggerVolume) {
    CollectorWorld w;
    GameObject& thing = w.Thing("Falling");
    // The body is on the root, so physics moves the whole thing and delivers the child's collider
    // to the trigger, where the previous test called the handler by hand.
    thing.AddComponent<Rigidbody>();
    thing.transform().SetPosition(Vec3(0, 0, 0));
    w.RunFor(1);
    ASSERT_EQ(w.collector->CollectedItems.size(), 1u);
    EXPECT_EQ(w.collector->CollectedItems[0].get(), &thing.transform());
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Collector, FinishLineStopsGatheringAndSwapsTheScoreForTheFillBar) {
    CollectorWorld w;
    Collector& c = *w.collector;
    // The event is raised directly, so the scene needs no finish line object.
    FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(c.Collectable);
    EXPECT_FALSE(w.trigger->enabled());
    EXPECT_FALSE(c.ScoreText->activeSelf());
    EXPECT_TRUE(c.Fillbar->activeSelf());
    EXPECT_FALSE(c.SuckFX->activeSelf());

    GameObject& late = w.Thing("Late");
    // Calling the handler directly bypasses the disabled trigger, so the collector itself has to
    // refuse the late thing. It must stay visible and make no sound.
    c.OnTriggerEnter(*late.transform().children()[0]->gameObject().GetComponent<Collider>());
    EXPECT_TRUE(c.CollectedItems.empty());
    EXPECT_TRUE(late.activeSelf());
    EXPECT_TRUE(w.Played("Player").empty());
}

TEST(Collector, ShootFiresFromTheFrontAndTransformsInRealTimeOnceEmpty) {
    CollectorWorld w;
    Collector& c = *w.collector;
    Projectile& a = w.Ammo("A");
    Projectile& b = w.Ammo("B");
    w.world.time.timeScale = 0; // the delay counts real time

    c.Shoot();
    ASSERT_EQ(c.CollectedItems.size(), 1u);
    EXPECT_EQ(c.CollectedItems[0].get(), &b.transform());
    EXPECT_TRUE(a.gameObject().activeSelf());
    // Ammunition starts as a child of the hidden collector. A shot has to detach it, or it would
    // go on moving with its old parent.
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(a.transform().position(), c.ShootPoint->position());
    EXPECT_FALSE(b.gameObject().activeSelf());

    c.Shoot();
    EXPECT_TRUE(c.CollectedItems.empty());
    EXPECT_TRUE(b.gameObject().activeSelf());
    // The two runs bracket the 1.5 s delay counted from the second shot: still cars at 1.4 s,
    // robots at 1.6 s.
    w.RunFor(1.4);
    EXPECT_FALSE(w.Transformed());
    w.RunFor(0.2);
    EXPECT_TRUE(w.Transformed());
    EXPECT_EQ(w.Priority(c.PlayerCam), 10);  // a single shot leaves the cameras alone
    EXPECT_TRUE(w.Played("Player").empty()); // and plays no shot sound

    // Shooting with an empty list must do nothing and raise no fault.
    c.Shoot(); // nothing left
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Collector, AutoshootKeepsTheLastThingBackAndHandsOverToTheFinalCamera) {
    struct Case {
        int things;
        int shot;
        bool transforms;
    };
    // With three things the steps come at 0, 0.1 and 0.2 s: the first two shoot Ammo0 and Ammo1,
    // and the third finds a single thing left and starts the 1.5 s delay. With an empty list
    // neither a shot nor a transformation follows.
    const Case cases[] = {
        {3, 2, true}, // shoots two, 0.1 s apart; transforms 1.5 s after the third step
        {1, 0, true}, // shoots nothing; transforms 1.5 s later
        {0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.things);
        CollectorWorld w;
        Collector& c = *w.collector;
        std::vector<Projectile*> ammo;
        for (int i = 0; i < k.things; ++i)
            ammo.push_back(&w.Ammo(("Ammo" + std::to_string(i)).c_str()));

        // Taken before the call, so the waits below count from the first step and not from
        // wherever the earlier runs ended.
        const double t0 = w.world.time.unscaledTime;
        c.Autoshootfun();
        w.Frames(1);
        if (k.things == 3) {
            EXPECT_TRUE(ammo[0]->gameObject().activeSelf());
            EXPECT_FALSE(ammo[1]->gameObject().activeSelf()); // the next one waits 0.1 s
        }
        // Long enough to take in the steps at 0.1 and 0.2 s, so shooting is over when the counts
        // are read.
        w.RunFor(0.25);
        EXPECT_EQ(static_cast<int>(k.things - c.CollectedItems.size()), k.shot);
        EXPECT_EQ(w.Played("Player").size(), static_cast<size_t>(k.shot));
        EXPECT_EQ(w.Enables(c.ShootFX), 1 + k.shot);
        // Calling back() on an empty list is undefined, so the case without things has to skip
        // this check.
        if (k.things > 0) {
            EXPECT_FALSE(c.CollectedItems.back()->gameObject().activeSelf());
        }

        const double lastStep = k.things == 3 ? 0.2 : 0.0;
        // Subtracting the current time turns the absolute target into the time still to wait. For
        // three things the target is 0.2 + 1.5 - 0.1 = 1.6 s after t0, just before the change due
        // at 1.7 s, and the next 0.2 s carries the run past it.
        w.RunFor(t0 + lastStep + 1.5 - 0.1 - w.world.time.unscaledTime);
        EXPECT_FALSE(w.Transformed());
        w.RunFor(0.2);
        EXPECT_EQ(w.Transformed(), k.transforms);
        // Without a transformation both cameras must keep the priorities they started with, 10 and
        // 5.
        EXPECT_EQ(w.Priority(c.PlayerCam), k.transforms ? 1 : 10);
        EXPECT_EQ(w.Priority(c.FinalCam), k.transforms ? 10 : 5);
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

} // namespace
} // namespace sinkhole::test
