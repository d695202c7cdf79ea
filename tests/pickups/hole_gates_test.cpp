// Score gates on the track and the score of gathered things.
#include <gtest/gtest.h>

#include "hole_fixture.h"
#include "pickups/destroyer.h"
#include "pickups/door.h"
#include "pickups/gate_sign.h"
#include "platform/render/renderer.h"
#include "platform/ui/components.h"

namespace sinkhole::test {
namespace {

// Sends tagged bodies through a score gate with real physics contacts and checks what reaches the
// player's growth, then checks the gate's sign and the one-time scoring of gathered things. The
// gate stands at z = 5 and a body starts at z = 0 at the same height, so stepping it forward makes
// physics report the contact. Results are read from TotalScore and ScalePoints, which keep the
// plain sums because the scaler's huge default factor prevents growth. A new world is built for
// each test or table case, so no score carries over.
struct GateWorld : HoleWorld {
    // The scaler is a reference, so it has to be bound here; the base world is already up by then,
    // which Scaler() needs to create its objects.
    GateWorld() : scaler(Scaler()) {}
    /// A gate across the track at z = 5 with two colliders of its own to switch off.
    Door& Gate() {
        GameObject& o = Object("Gate");
        o.transform().SetPosition(Vec3(0, 1, 5));
        Door& d = o.AddComponent<Door>();
        // The first collider is the trigger that detects the body, the second a solid box on a
        // child object, so the tests also cover switching off a collider outside the gate's own
        // object.
        d.CollidersToDisable = {
            Ref<Collider>(&Collide<BoxCollider>(o, Vec3(4, 2, 0.5f), true)),
            Ref<Collider>(&Collide<BoxCollider>(Object("Post", "Untagged", &o.transform())))};
        return d;
    }
    /// A body that runs through the gate: a kinematic holder with colliders of the given tag below it.
    GameObject& Runner(const char* tag, int colliders, Vec3 holderScale = Vec3(1)) {
        GameObject& holder = Object("Holder");
        holder.AddComponent<Rigidbody>().SetKinematic(true);
        holder.transform().SetLocalScale(holderScale);
        GameObject& body = Object("Body", tag, &holder.transform());
        for (int i = 0; i < colliders; ++i)
            Collide<BoxCollider>(body, Vec3(0.5f));
        holder.transform().SetPosition(Vec3(0, 1, 0));
        return holder;
    }
    void RunThrough(GameObject& holder) {
        // Sixty steps of 0.25 carry the body from z = 0 to 15. The gate's trigger is 0.5 deep, so
        // a step cannot jump over it; a much larger step could miss the contact.
        for (int i = 0; i < 60; ++i) {
            holder.transform().Translate(Vec3(0, 0, 0.25f));
            Frames(1);
        }
    }
    PlayerScaler& scaler;
};

TEST(Door, PlayerRunningThroughScoresOnceAndSwitchesTheGateOff) {
    struct Case {
        const char* what;
        float points, scale;
        bool setValues;
    };
    // Points and scale differ in the second row, so mixing up the two would show, and both are
    // negative to prove that nothing is clamped at zero.
    const Case cases[] = {
        {"scene leaves the defaults", 100, 100, false},
        {"a gate that takes score away", -40, -15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GateWorld w;
        Door& gate = w.Gate();
        // In the first row the values are only expectations: the gate keeps its own defaults of
        // 100 and 100.
        if (c.setValues) {
            gate.Points = c.points;
            gate.Scale = c.scale;
        }
        // Two colliders of the player's body both reach the gate.
        w.RunThrough(w.Runner("Player", 2));
        EXPECT_TRUE(gate.Used);
        EXPECT_FLOAT_EQ(w.scaler.TotalScore, c.points);
        EXPECT_FLOAT_EQ(w.scaler.ScalePoints, c.scale);
        for (const Ref<Collider>& col : gate.CollidersToDisable)
            EXPECT_FALSE(col->enabled());
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

TEST(Door, AnythingButThePlayerPassesWithoutUsingTheGate) {
    GateWorld w;
    Door& gate = w.Gate();
    for (const char* tag : {"Enemy", "Collectible", "Untagged"})
        w.RunThrough(w.Runner(tag, 1));
    EXPECT_FALSE(gate.Used);
    EXPECT_FLOAT_EQ(w.scaler.TotalScore, 0);
    EXPECT_TRUE(gate.CollidersToDisable[0]->enabled());

    // The same path with the right tag does score, which proves that the earlier bodies really
    // reached a working gate.
    w.RunThrough(w.Runner("Player", 1));
    EXPECT_FLOAT_EQ(w.scaler.TotalScore, 100);
}

TEST(Door, NegativeGateWidensTheHolderLinearlyOverHalfASecond) {
    GateWorld w;
    Door& gate = w.Gate();
    gate.isNegative = true;
    GameObject& holder = w.Runner("Player", 1, Vec3(0.7f, 2, 3));
    // Calling the handler directly fixes the moment the widening starts. It receives the child's
    // collider, yet the scale has to change on the holder above it.
    gate.OnTriggerEnter(*holder.transform().children()[0]->gameObject().GetComponent<Collider>());
    ASSERT_TRUE(gate.Used);
    EXPECT_FLOAT_EQ(w.scaler.TotalScore, 100); // adds its score as any gate does

    w.RunFor(0.25);
    Vec3 s = holder.transform().localScale();
    // Halfway through the half second, x has gone from 0.7 towards 1.5 and stands near 1.1, while
    // z has gone from 3 towards 1.5 and stands near 2.25.
    EXPECT_NEAR(s.x, 0.7f + 0.8f * 0.5f, 0.05f);
    EXPECT_NEAR(s.z, 3 - 1.5f * 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(s.y, 2);
    // The total is now 0.55 s, past the end, so the final scale can be compared without a
    // tolerance.
    w.RunFor(0.3);
    s = holder.transform().localScale();
    EXPECT_FLOAT_EQ(s.x, 1.5f);
    EXPECT_FLOAT_EQ(s.y, 2);
    EXPECT_FLOAT_EQ(s.z, 1.5f);
}

// A gate shows its own number and the colour of its kind, read from its points on its first frame.
TEST(GateSign, WritesTheNumberAndColoursThePanelByAddOrTake) {
    struct Case {
        float points;
        const char* label;
        bool adds;
    };
    // Zero counts as adding and gets a plus sign; a fraction is kept, while whole numbers show no
    // decimals.
    for (const Case k : {Case{20, "+20", true}, Case{0, "+0", true}, Case{-10, "-10", false},
                         Case{-12.5f, "-12.5", false}}) {
        SCOPED_TRACE(k.label);
        GateWorld w;
        Door& gate = w.Gate();
        gate.Points = k.points;
        MeshRenderer& panel = w.Object("Panel", "Untagged", &gate.transform()).AddComponent<MeshRenderer>();
        panel.SetSharedMaterials({std::make_shared<Material>(Material{"Glass", Color{1, 1, 1, 1}})});
        Text& label = w.Object("Label", "Untagged", &gate.transform()).AddComponent<Text>();
        GateSign& sign = gate.gameObject().AddComponent<GateSign>();
        sign.Gate = Ref<Door>(&gate);
        sign.Panel = Ref<Renderer>(&panel);
        sign.Label = Ref<Text>(&label);
        w.Frames(1);
        EXPECT_EQ(label.text, k.label);
        const Color want = k.adds ? sign.AddColor : sign.TakeColor;
        EXPECT_EQ(panel.GetColor().r, want.r);
        EXPECT_EQ(panel.GetColor().b, want.b);
    }
}

TEST(Destroyer, GatheredThingScoresOnceAndIsHidden) {
    HoleWorld w;
    PlayerScaler& scaler = w.Scaler();
    GameObject& item = w.Object("Item", "Collectible");
    Destroyer& d = item.AddComponent<Destroyer>();
    d.Scale = 3;

    d.DestroyIt();
    EXPECT_TRUE(d.Used);
    EXPECT_FALSE(item.activeSelf());
    EXPECT_FLOAT_EQ(scaler.TotalScore, 10);
    EXPECT_FLOAT_EQ(scaler.ScalePoints, 3);

    // Reactivating the item makes a second hide visible: the used flag must block the hiding as
    // well as the score.
    item.SetActive(true);
    d.DestroyIt();
    EXPECT_FLOAT_EQ(scaler.TotalScore, 10);
    EXPECT_TRUE(item.activeSelf()); // a used thing is left alone
}

TEST(Destroyer, SwallowedEnemyStopsFallingWhereItIsBeforeItHides) {
    HoleWorld w;
    w.Scaler();
    EnemyAI& enemy = w.Enemy("Enemy", Vec3(3, 0, 3));
    Destroyer& d = enemy.gameObject().AddComponent<Destroyer>();
    d.enemeyAI = Ref<EnemyAI>(&enemy);
    w.Frames(1);
    enemy.Dead({});
    // The fixture's fall lasts 1 s, so at 0.3 s it is still under way and there is something to
    // stop.
    w.RunFor(0.3); // part of the way to the origin
    ASSERT_TRUE(enemy.FreeFall.IsActive());
    const Vec3 stoppedAt = enemy.transform().position();

    d.DestroyIt();
    EXPECT_FALSE(enemy.FreeFall.IsActive());
    EXPECT_FALSE(enemy.gameObject().activeSelf());
    // Longer than the 0.7 s the fall had left, so a tween that was still alive would have moved
    // the enemy.
    w.RunFor(1);
    EXPECT_EQ(enemy.transform().position(), stoppedAt);
}

} // namespace
} // namespace sinkhole::test
