/*
 * Drives the growth component in a small running world and checks scale, leftover points, log
 * lines, sounds and label text. One fixture wires a body, its magnet and its score label to the
 * component and runs a first frame before a test acts. Input arrives either by direct calls or by
 * raising static events, which reach the component through its subscriptions. Scale changes that
 * are tweened need world time to pass before their end value can be read, while snaps, magnet
 * changes and label text are read at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "economy/button_closer.h"
#include "pickups/doll.h"
#include "pickups/hole_core.h"
#include "platform/ui/components.h"
#include "player/player_scaler.h"
#include "player_world.h"

using namespace sinkhole;

namespace {

// The height 0.3 differs from the flattened 0.1, so a snap back to the start can be told from a
// magnet that merely stayed flat.
constexpr Vec3 kMagnetStart{0.5f, 0.3f, 0.5f};

// Members initialise in declaration order and later ones use earlier ones: the world must come
// first, and the body before its children and the scaler.
struct Growth {
    test::PlayerWorld t;
    PlayerMovement& runner = t.MakeRunner();
    AudioManager& sound = t.MakeAudioManager();
    GameObject& body = t.world.CreateObject("Body");
    GameObject& magnet = t.world.CreateObject("Magnet", &body.transform());
    Text& label = t.world.CreateObject("Score", &body.transform()).AddComponent<Text>();
    PlayerScaler& scaler = body.AddComponent<PlayerScaler>();

    // startX sets both x and z, while y gets 1.5 so that a growth step touching the height would
    // show.
    explicit Growth(float startX = 1) {
        body.transform().SetLocalScale(Vec3(startX, 1.5f, startX));
        magnet.transform().SetLocalScale(kMagnetStart);
        label.worldSpace = true;
        scaler.m_PlayerMovement = runner;
        scaler.TargetScaleObject = body.transform();
        scaler.m_Magnet = magnet.transform();
        scaler.ScoreText = label;
        scaler.ScaleUpSFX = SoundClip{"Grow"};
        // Runs after all references and scales are set, because the magnet scale present in this
        // first frame is the one a later snap restores.
        t.Frames(1);
    }
    Vec3 target() const { return body.transform().localScale(); }
    // Reads the local scale, so the growth of the parent body does not enter the result.
    Vec3 magnetScale() const { return magnet.transform().localScale(); }
    /// Lets every growth tween (0.25 s) finish.
    void Settle() { t.RunFor(0.5); }
    // Counts exact matches only, so the clip played from another source would not be counted.
    int growthSounds() const {
        int n = 0;
        for (const std::string& s : t.Sounds())
            n += s == "Prop play Grow";
        return n;
    }
};

void ExpectScale(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// With the start values: ScoreFactor 5, ScaleIncreaseFactor 1.25, MaxScaleLimit 2.5.
struct GrowthCase {
    const char* what;
    float startX;
    // Runs after the first frame; the power-up cases ignore the argument and raise the event
    // instead.
    std::function<void(PlayerScaler&)> act;
    float endX;
    // Points left over once the action is done: 3 stay after a gain of 3, but 0 after 3 + 3, where
    // the sixth point is dropped.
    float scalePoints;
    // The full list of expected log lines; an empty list demands that the runner was not told of
    // any change.
    std::vector<std::string> runnerTold;
    int sounds;
};

// Each whole 5 points add 1.25 to x and z. A gain of 20 is 4 steps, so 1 + 4 * 1.25 = 6, beyond
// the limit of 2.5 because the limit is compared with the scale before the step.
const GrowthCase kGrowthCases[] = {
    {"two gains make one whole step, the rest is dropped",
     1,
     [](PlayerScaler& s) { s.AddScore(2, 3), s.AddScore(1, 3); },
     2.25f,
     0,
     {"scale val 1.25"},
     1},
    {"points below one step keep gathering", 1, [](PlayerScaler& s) { s.AddScore(0, 3); }, 1, 3, {}, 0},
    {"the limit stops only growth that starts at or above it",
     2.25f,
     [](PlayerScaler& s) { s.AddScore(0, 5); },
     3.5f,
     0,
     {"scale val 1.25"},
     1},
    {"at the limit the points are lost", 3.5f, [](PlayerScaler& s) { s.AddScore(0, 5); }, 3.5f, 0, {}, 0},
    {"one large gain is not capped", 1, [](PlayerScaler& s) { s.AddScore(0, 20); }, 6, 0, {"scale val 5"}, 1},
    {"negative points shrink",
     2.25f,
     [](PlayerScaler& s) { s.AddScore(0, -5); },
     1,
     0,
     {"scale val -1.25"},
     1},
    {"never below unit size: a snap without step",
     1,
     [](PlayerScaler& s) { s.AddScore(0, -5); },
     1,
     0,
     {},
     0},
    {"a gain and an equal loss cancel",
     1,
     [](PlayerScaler& s) { s.AddScore(0, 3), s.AddScore(0, -3); },
     1,
     0,
     {},
     0},
    {"Hole power-up: whole steps in one tween, the sound twice",
     1,
     [](PlayerScaler&) { ButtonCloser::OnPowerSelect.Raise("Hole", 2); },
     3.5f,
     0,
     {"scale val 2.5"},
     2},
    {"Hole power-up below one step: only the sound",
     1,
     [](PlayerScaler&) { ButtonCloser::OnPowerSelect.Raise("Hole", 0.5f); },
     1,
     0,
     {},
     1},
    {"an unknown power name: only the sound",
     1,
     [](PlayerScaler&) { ButtonCloser::OnPowerSelect.Raise("hole", 2); },
     1,
     0,
     {},
     1},
};

TEST(PlayerScaler, GrowthSteps) {
    for (const GrowthCase& c : kGrowthCases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps points, log lines and recorded sounds from carrying
        // over.
        Growth g(c.startX);
        c.act(g.scaler);
        g.Settle();
        ExpectScale(g.target(), Vec3(c.endX, 1.5f, c.endX));
        EXPECT_FLOAT_EQ(g.scaler.ScalePoints, c.scalePoints);
        EXPECT_EQ(g.t.LogLines("scale val"), c.runnerTold);
        EXPECT_EQ(g.growthSounds(), c.sounds);
    }
}

TEST(PlayerScaler, MagnetFollowsTheGrowthAndSnapsBackToItsFirstFrameScale) {
    Growth g;
    g.scaler.AddScore(0, 5);
    ExpectScale(g.magnetScale(), Vec3(1.75f, 0.1f, 1.75f)); // at once, flattened to 0.1
    g.Settle();

    ButtonCloser::OnPowerSelect.Raise("Magnet", 1.5f);
    // Checked without letting time pass: the power-up multiplies all three axes at once, giving
    // 2.625, 0.15 and 2.625.
    ExpectScale(g.magnetScale(), Vec3(1.75f, 0.1f, 1.75f) * 1.5f);
    ExpectScale(g.target(), Vec3(2.25f, 1.5f, 2.25f)); // a magnet power-up leaves the target alone

    g.scaler.AddScore(0, -10); // 2.25 - 2.5 < 1
    // No settling here either, since the snap to unit size is immediate; y keeps its 1.5.
    ExpectScale(g.target(), Vec3(1, 1.5f, 1));
    ExpectScale(g.magnetScale(), kMagnetStart); // the magnet power-up is undone by the snap
}

TEST(PlayerScaler, StepReadsTheScaleOfTheMomentWhileATweenRuns) {
    Growth g;
    g.scaler.AddScore(0, 5);
    // Three frames must be shorter than the 0.25 s tween; the two assertions below stop the test
    // if no tween is under way.
    g.t.Frames(3); // part of the way to 2.25
    const float midway = g.target().x;
    ASSERT_GT(midway, 1);
    ASSERT_LT(midway, 2.25f);
    g.scaler.AddScore(0, 5);
    // With midway at 1.4, for example, the end is 2.65 and not the 3.5 that two completed steps
    // would give.
    g.Settle();
    // Both tweens write until they end; the second one, started last, ends last at midway + 1.25.
    EXPECT_NEAR(g.target().x, midway + 1.25f, 1e-4f);
}

TEST(PlayerScaler, LabelShowsTheTotalAndLossesTakeOnePoint) {
    Growth g;
    g.scaler.AddScore(2, 0);
    EXPECT_EQ(g.label.text, "2");
    g.scaler.AddScore(0.5f, 0);
    EXPECT_EQ(g.label.text, "2.5");
    Core::Bombevent.Raise();
    EXPECT_EQ(g.label.text, "1.5");
    // The direct call and the event below each take one point: 1.5 becomes 0.5, then -0.5.
    g.scaler.redusescore();
    Doll::OnRedusepoints.Raise(); // a battery moved into a toy
    EXPECT_EQ(g.label.text, "-0.5") << "the score may go negative";
    EXPECT_FLOAT_EQ(g.scaler.ScalePoints, 0) << "losses never touch the scale points";

    // Only the text is overwritten; the total stays at -0.5, so adding 1 shows 0.5 and not 1.
    g.label.SetText("0"); // what the saw does
    g.scaler.AddScore(1, 0);
    EXPECT_EQ(g.label.text, "0.5") << "the next change shows the true total again";
}

TEST(PlayerScaler, SecondGrowthComponentRemovesItselfAndHearsNothing) {
    Growth g;
    GameObject& other = g.t.world.CreateObject("Other");
    PlayerScaler& second = other.AddComponent<PlayerScaler>();
    Core::Bombevent.Raise();
    // The removal is checked after a frame has run, whereas the event above is raised while the
    // second component may still be attached.
    g.t.Frames(1);
    EXPECT_EQ(PlayerScaler::Instance.get(), &g.scaler);
    EXPECT_EQ(other.GetComponent<PlayerScaler>(), nullptr) << "the component goes, its object stays";
    EXPECT_EQ(g.label.text, "-1");
    (void)second;

    // Disabled, the registered one stops hearing the lists too.
    g.scaler.SetEnabled(false);
    // Had the disabled component still listened, the label would drop to -2 and the power-up below
    // would play the growth sound.
    Core::Bombevent.Raise();
    ButtonCloser::OnPowerSelect.Raise("Hole", 2);
    EXPECT_EQ(g.label.text, "-1");
    EXPECT_EQ(g.growthSounds(), 0);
}

} // namespace
