// The magnet power-up: pickups that spin and are taken once, the magnet that switches its pull volume
// on for a span of real time and then ends every pull.
#include <gtest/gtest.h>

#include "pickups/collectibles.h"
#include "pickups/leaf_fixture.h"
#include "pickups/magnet.h"
#include "pickups/prop_rotation.h"
#include "presentation/audio_manager.h"

using sinkhole::AudioManager;
using sinkhole::AudioSource;
using sinkhole::BoxCollider;
using sinkhole::Collectibles;
using sinkhole::Component;
using sinkhole::GameObject;
using sinkhole::Ref;
using sinkhole::Rigidbody;
using sinkhole::SphereCollider;
using sinkhole::Vec3;
using sinkhole::test::EnableCounter;
using MagnetComponent = sinkhole::Magnet;
using PickupComponent = sinkhole::PropRotation;

namespace {

/// Counts the pickups' announcements.
class CollectListener : public Component {
public:
    // Counts calls only, since the event carries no argument.
    int heard = 0;
    void Heard() { ++heard; }
    void OnEnable() override { PickupComponent::OnMagnetCollect.Subscribe(this, &CollectListener::Heard); }
    void OnDisable() override { PickupComponent::OnMagnetCollect.Unsubscribe(this, &CollectListener::Heard); }
};

} // namespace

// A level strip: the player's body, a sound component with three channels, the player's magnet with
// its pull volume and two effects, and pickups placed along +z.
class MagnetScene : public ::testing::Test {
protected:
    sinkhole::test::LeafWorld t;
    GameObject* body = nullptr;
    MagnetComponent* magnet = nullptr;
    SphereCollider* pull = nullptr;
    // The counters on the two effects tell a restart from an effect that was simply left on.
    EnableCounter* fxA = nullptr;
    EnableCounter* fxB = nullptr;

    void SetUp() override {
        t.Player({0, 0, -20});
        // The clip name must match the one given to MagnetSFX below and the one MagnetSounds looks
        // for.
        t.world.Get<sinkhole::Audio>().AddClip({"MagnetOn", 0.5f, {}});
        GameObject& sound = t.world.CreateObject("Sound");
        AudioManager& audio = sound.AddComponent<AudioManager>();
        // The order matters if the list is read by position: the magnet's sound is expected on
        // "EnemyChannel", the third entry.
        for (const char* channel : {"PlayerChannel", "PropChannel", "EnemyChannel"})
            audio.AudioSources.emplace_back(
                &t.world.CreateObject(channel, &sound.transform()).AddComponent<AudioSource>());

        body = &t.world.CreateObject("Body");
        body->SetTag("Player");
        body->transform().SetPosition({0, 0.5f, -20});
        body->AddComponent<BoxCollider>();
        body->AddComponent<Rigidbody>().SetKinematic(true);

        // A child of the body, so MoveBodyTo carries the pull volume along.
        GameObject& m = t.world.CreateObject("Magnet", &body->transform());
        m.SetTag("Magnet");
        pull = &m.AddComponent<SphereCollider>();
        pull->SetTrigger(true);
        pull->SetRadius(4);
        m.AddComponent<Rigidbody>().SetKinematic(true); // its own body: the body's reports stay apart
        magnet = &m.AddComponent<MagnetComponent>();
        magnet->MagnetCollider = Ref<sinkhole::Collider>(pull);
        magnet->MagnetSFX = {"MagnetOn"};
        fxA = &t.Effect("FxA");
        fxB = &t.Effect("FxB");
        magnet->MagnetFx = {Ref<GameObject>(&fxA->gameObject()), Ref<GameObject>(&fxB->gameObject())};
    }

    // Builds a pickup from a trigger volume with two child objects to hide and an effect to
    // restart. The returned reference is valid only until the pickup destroys itself, about a
    // second after it is taken.
    PickupComponent& Pickup(Vec3 pos) {
        GameObject& o = t.Volume("Pickup", pos, {1, 1, 1});
        PickupComponent& p = o.AddComponent<PickupComponent>();
        p.objectsToDisable = {Ref<GameObject>(&t.world.CreateObject("Shell", &o.transform())),
                              Ref<GameObject>(&t.world.CreateObject("Glow", &o.transform()))};
        p.CollectFX = Ref<GameObject>(&t.Effect("Take").gameObject());
        return p;
    }
    void MoveBodyTo(Vec3 pos) { body->transform().SetPosition(pos); }
    // Played clips are listed as "channel/clip", so the sound counts only when it was played on
    // the expected channel.
    size_t MagnetSounds() const {
        size_t n = 0;
        for (const std::string& s : t.PlayedClips())
            n += s == "EnemyChannel/MagnetOn";
        return n;
    }
};

// Suites named after the classes.
class Magnet : public MagnetScene {};
// An empty subclass gives the tests a suite name of their own over the same scene.
class PropRotation : public MagnetScene {};

// Follows one pickup from contact to the end of the magnet. At a quarter of normal speed, three
// real seconds are only 0.75 s of game time, so a span counted in game time would still be running
// at the last checks.
TEST_F(Magnet, TakingAPickupSwitchesTheMagnetOnForThreeSecondsOfRealTime) {
    t.world.time.timeScale = 0.25f; // the magnet counts real time, whatever the scale
    PickupComponent& pickup = Pickup({0, 0.5f, 0});
    // Taken while the pickup is alive; later only this Ref may be asked, because `pickup` itself
    // dangles after the destruction.
    const Ref<GameObject> pickupObject(&pickup.gameObject());
    EnableCounter& take = *pickup.CollectFX->GetComponent<EnableCounter>();
    t.Frames(2);
    ASSERT_FALSE(pull->enabled()) << "the pull volume is off from the magnet's first frame";

    MoveBodyTo({0, 0.5f, 0});
    // Contact is reported by a physics step, and at this time scale steps are several frames
    // apart, so the test waits for the flag, up to 30 frames.
    for (int i = 0; i < 30 && !pickup.Used; ++i)
        t.Frames(1);
    ASSERT_TRUE(pickup.Used);
    // Later waits are measured from this moment, so the frames spent waiting for contact do not
    // shift them.
    const double takenAt = t.world.time.unscaledTime;

    EXPECT_FALSE(pickup.objectsToDisable[0]->activeSelf());
    EXPECT_FALSE(pickup.objectsToDisable[1]->activeSelf());
    // The effect was enabled once when it was made. A restart switches it off and on again, hence
    // one disable and two enables.
    EXPECT_EQ(take.disables, 1);
    EXPECT_EQ(take.enables, 2) << "the take effect is restarted";
    EXPECT_TRUE(magnet->MAgnetActive);
    EXPECT_TRUE(pull->enabled());
    EXPECT_EQ(fxA->enables, 2);
    EXPECT_EQ(fxB->enables, 2);
    EXPECT_EQ(MagnetSounds(), 1u);

    // The two checks at 0.95 s and 1.05 s bracket the one-second delay.
    t.RunFor(takenAt + 0.95 - t.world.time.unscaledTime);
    EXPECT_TRUE(pickupObject) << "the pickup waits one second";
    t.RunFor(0.1);
    EXPECT_FALSE(pickupObject) << "and is destroyed after one second of real time";

    // The same bracket around three seconds: still on at 2.95 s, off at 3.05 s.
    t.RunFor(takenAt + 2.95 - t.world.time.unscaledTime);
    EXPECT_TRUE(magnet->MAgnetActive);
    t.RunFor(0.1);
    EXPECT_FALSE(magnet->MAgnetActive);
    EXPECT_FALSE(pull->enabled());
}

TEST_F(Magnet, MagnetEndingClearsThePullOfItemsItTouched) {
    // The item lies 2 units aside and 2.5 above the body, about 3.2 away, which is within the pull
    // radius of 4.
    GameObject& itemObject = t.Box("Item", {2, 3, -20}, true, /*kinematic=*/true);
    Collectibles& item = itemObject.AddComponent<Collectibles>();
    item.Collectable = false;
    t.Frames(2);
    // Switched on directly, so no pickup takes part in this test.
    magnet->ActivateMagnet();
    // The item is marked only once the newly enabled volume reports it, which may take a few
    // frames.
    for (int i = 0; i < 10 && !item.Magnetism; ++i)
        t.Frames(1);
    ASSERT_TRUE(item.Magnetism) << "an item touching the enabled pull volume is pulled";
    // Runs past the three seconds. The item has not left the volume, so it is the magnet's end
    // that must clear the flag.
    t.RunFor(3.1);
    EXPECT_FALSE(item.Magnetism);
    EXPECT_FALSE(magnet->MAgnetActive);
}

TEST_F(Magnet, SecondPickupWhileOnPlaysTheSoundButDoesNotProlong) {
    PickupComponent& first = Pickup({0, 0.5f, 0});
    // Ten units beyond the first, so the body reaches it only when moved a second time.
    PickupComponent& second = Pickup({0, 0.5f, 10});
    t.Frames(2);
    MoveBodyTo({0, 0.5f, 0});
    for (int i = 0; i < 30 && !first.Used; ++i)
        t.Frames(1);
    const double onAt = t.world.time.unscaledTime;
    // Half of the span is over when the second pickup is taken, so a prolonged magnet would last
    // until about 4.5 s.
    t.RunFor(1.5);
    MoveBodyTo({0, 0.5f, 10});
    for (int i = 0; i < 30 && !second.Used; ++i)
        t.Frames(1);
    ASSERT_TRUE(second.Used);
    EXPECT_EQ(MagnetSounds(), 2u);
    // One enable from creation and one from the first pickup; the second adds none, although its
    // sound was played.
    EXPECT_EQ(fxA->enables, 2) << "a magnet that is on is not restarted";

    // Just past three seconds after the first pickup, while a span restarted by the second would
    // still have about 1.5 s to go.
    t.RunFor(onAt + 3.05 - t.world.time.unscaledTime);
    EXPECT_FALSE(magnet->MAgnetActive) << "the magnet switches off at the time set by the first pickup";
}

TEST_F(Magnet, MKeySwitchesTheMagnetOnEvenOnAFrameWithoutPhysicsStep) {
    t.Frames(2);
    // At 60 frames per second and 50 steps per second, some frames have no step; press on each kind.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        // Clears the flag by hand so that each press has to set it anew. All six attempts take 18
        // frames, about 0.3 s, so the three-second span does not run out in between.
        magnet->MAgnetActive = false;
        // Comparing the step count before and after the frame tells which kind of frame the press
        // fell on.
        const int64_t steps = t.physics->stats().steps;
        t.input->KeyDown(sinkhole::KeyIdOf("M"));
        t.Frames(1);
        t.input->KeyUp(sinkhole::KeyIdOf("M"));
        const bool stepped = t.physics->stats().steps != steps;
        // Two frames last about 33 ms, longer than a step of 20 ms, so a press on a frame without
        // a step has met one before the check.
        t.Frames(2);
        EXPECT_TRUE(magnet->MAgnetActive) << (stepped ? "frame with a step" : "frame without a step");
    }
}

// The enemy touches the pickup first and must leave it untouched. Then three colliders tagged
// "Player" arrive together, and the pickup must still announce itself once.
TEST_F(PropRotation, TakenOnceByThePlayerOnlyAndWithoutMagnetOnlyHidesAndGoes) {
    magnet->gameObject().SetActive(false); // no magnet listening
    GameObject& listener = t.world.CreateObject("Listener");
    CollectListener& heard = listener.AddComponent<CollectListener>();
    // Two more colliders tagged "Player" below the body, and an enemy box that reaches the pickup first.
    for (float x : {-0.3f, 0.3f}) {
        GameObject& part = t.world.CreateObject("Part", &body->transform());
        part.SetTag("Player");
        part.transform().SetLocalPosition({x, 0, 0});
        part.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    }
    GameObject& enemy = t.Box("Enemy", {0, 0.5f, 20}, true, true);
    enemy.SetTag("Enemy");
    PickupComponent& pickup = Pickup({0, 0.5f, 0});
    const Ref<GameObject> pickupObject(&pickup.gameObject());
    t.Frames(2);

    enemy.transform().SetPosition({0, 0.5f, 0});
    t.Frames(3);
    EXPECT_FALSE(pickup.Used) << "only the player takes a pickup";
    // The enemy is moved away again, so the contact that follows comes from the player alone.
    enemy.transform().SetPosition({0, 0.5f, 20});
    MoveBodyTo({0, 0.5f, 0});
    t.Frames(5);
    EXPECT_TRUE(pickup.Used);
    EXPECT_EQ(heard.heard, 1) << "several player colliders take the pickup once";
    // Longer than the one-second wait before the pickup destroys itself.
    t.RunFor(1.1);
    EXPECT_FALSE(pickupObject);
    EXPECT_EQ(t.ErrorLines(), 0u);
}

// The angle advances with physics steps, so the test counts steps, not frames: 50 steps are one
// second and must add 100 degrees, two for each step.
TEST_F(PropRotation, SpinsOneHundredDegreesPerSecondOfPhysicsSteps) {
    PickupComponent& pickup = Pickup({0, 0.5f, 10});
    t.Frames(1);
    const int64_t steps0 = t.physics->stats().steps;
    const float timer0 = pickup.Timer;
    while (t.physics->stats().steps - steps0 < 50)
        t.Frames(1);
    // A frame that ran two steps could overshoot the loop's limit, and the angle below is only
    // right for exactly 50.
    ASSERT_EQ(t.physics->stats().steps - steps0, 50);
    EXPECT_NEAR(pickup.Timer - timer0, 100, 1e-3f);
    const Vec3 euler = pickup.transform().eulerAngles();
    // Compared while the angle is still below 360; past a full turn the Euler angle and the
    // growing timer would differ.
    EXPECT_NEAR(euler.y, pickup.Timer, 1e-2f);
    EXPECT_NEAR(euler.x, 0, 1e-3f);
    // Three more seconds add about 300 degrees to the 100 already turned, which takes the timer
    // past 360.
    t.RunFor(3);
    EXPECT_GT(pickup.Timer, 360) << "the angle keeps growing and is not wrapped";
}
