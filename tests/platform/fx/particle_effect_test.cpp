/*
 * Plays particle effects in a headless world and checks their counts, motion, colour and playing
 * state. Most tests configure a quiet effect, call Play, then advance time by frames or directly
 * through Simulate, because particles are emitted in the update and not by Play itself. Expected
 * counts come from burst times and cycle starts, while motion and colour are checked against each
 * particle's own age. Play, Stop and Clear also act on child effects.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
/// An effect that only does what a test turns on: no rate, no bursts, long-lived particles.
ParticleEffect& QuietEffect(World& w, const std::string& name = "Fx", Transform* parent = nullptr) {
    auto& e = w.CreateObject(name, parent).AddComponent<ParticleEffect>();
    e.playOnAwake = false;
    e.rateOverTime = 0;
    // Long enough to outlast the runs here, so counts only grow unless a test sets a shorter life.
    e.startLifetime = 100;
    e.duration = 5;
    return e;
}
} // namespace

TEST(ParticleEffect, BurstsSpawnTheirCountAtTheirTimeUpToCapacity) {
    test::TestWorld t;
    ParticleEffect& e = QuietEffect(t.world);
    e.bursts = {{0.5f, 4}, {0, 30}}; // listed out of order on purpose
    e.Play();
    EXPECT_EQ(e.particleCount(), 0); // emission happens in the update
    t.Frames(1);
    EXPECT_EQ(e.particleCount(), 30);
    // With the first frame this reaches about 0.417 s, short of the burst at 0.5; the next 0.1 s
    // passes it and adds 4 to the 30.
    t.RunFor(0.4);
    EXPECT_EQ(e.particleCount(), 30);
    t.RunFor(0.1);
    EXPECT_EQ(e.particleCount(), 34);

    ParticleEffect& small = QuietEffect(t.world, "Small");
    small.maxParticles = 8;
    small.bursts = {{0, 20}};
    small.Play();
    // Taken after Play, so storage set up by Play itself does not count as growth.
    const void* storage = small.particles().data();
    t.Frames(3);
    EXPECT_EQ(small.particleCount(), 8);
    EXPECT_EQ(small.particles().data(), storage); // the array never grows while playing
}

TEST(ParticleEffect, ContinuousEmissionFollowsItsRateWithinOneParticle) {
    for (float rate : {7.0f, 50.0f, 333.0f}) {
        test::TestWorld t;
        ParticleEffect& e = QuietEffect(t.world);
        e.rateOverTime = rate;
        e.maxParticles = 1000;
        e.Play();
        t.RunFor(1.0);
        // The fraction of a particle left over in a frame must carry on to the next. At 333 per
        // second a 60 fps frame is due 5.55 particles; dropping the fraction would give 300 after
        // a second, and a rate of 7 would give none.
        EXPECT_NEAR(e.particleCount(), rate, 1.0) << "rate " << rate;
    }
}

TEST(ParticleEffect, ParticlesDieAtTheirLifetimeAndAFinishedEffectStopsPlaying) {
    test::TestWorld t;
    ParticleEffect& e = QuietEffect(t.world);
    e.duration = 0.1f;
    e.startLifetime = 0.5f;
    e.bursts = {{0, 10}};
    e.Play();
    // Past the 0.1 s duration but short of the 0.5 s lifetime, so emission has ended while all ten
    // particles live. The next 0.1 s takes them over their lifetime.
    t.RunFor(0.45);
    EXPECT_EQ(e.particleCount(), 10);
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isPlaying()); // its particles still live
    t.RunFor(0.1);
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_FALSE(e.isPlaying());
}

TEST(ParticleEffect, ALoopingEffectBurstsAgainEachCycleAlsoWithinOneLongFrame) {
    test::TestWorld t;
    ParticleEffect& e = QuietEffect(t.world);
    e.looping = true;
    e.duration = 0.5f;
    e.bursts = {{0, 3}};
    e.Play();
    t.RunFor(1.2); // cycles begin at 0, 0.5 and 1.0
    EXPECT_EQ(e.particleCount(), 9);
    // The step runs from about 1.2 s to 2.2 s and crosses the cycle starts at 1.5 and 2.0, so two
    // bursts of 3 raise the count from 9 to 15.
    e.Simulate(1.0f); // two more cycle starts inside one step
    EXPECT_EQ(e.particleCount(), 15);
}

TEST(ParticleEffect, ColourGoesFromStartToEndOverEachParticlesLife) {
    test::TestWorld t;
    ParticleEffect& e = QuietEffect(t.world);
    e.startLifetime = 1;
    e.startColor = {1, 0, 0, 1};
    e.endColor = {0, 0, 1, 0};
    // Two bursts give two different ages, about 0.6 and 0.3 s at the check, so a colour taken from
    // the effect's time instead of the particle's age could not fit both.
    e.bursts = {{0, 1}, {0.3f, 1}};
    e.Play();
    t.RunFor(0.6);
    ASSERT_EQ(e.particleCount(), 2);
    for (const Particle& p : e.particles()) {
        ASSERT_GT(p.age, 0.2f);
        EXPECT_NEAR(p.color.r, 1 - p.age, 1e-4);
        EXPECT_NEAR(p.color.b, p.age, 1e-4);
        EXPECT_NEAR(p.color.a, 1 - p.age, 1e-4);
        EXPECT_FLOAT_EQ(p.color.g, 0);
    }
}

TEST(ParticleEffect, PlayRestartsFromTheBeginningWithTheParticlesClearedAlsoOnChildEffects) {
    test::TestWorld t;
    ParticleEffect& e = QuietEffect(t.world);
    ParticleEffect& child = QuietEffect(t.world, "Sparks", &e.transform());
    e.bursts = {{0, 5}};
    child.bursts = {{0, 2}};
    e.Play();
    t.RunFor(2.0);
    EXPECT_EQ(e.particleCount(), 5);
    EXPECT_EQ(child.particleCount(), 2);
    e.Play();
    // Read before another frame runs: Play itself clears the particles and resets the time, on the
    // child too.
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_FLOAT_EQ(e.cycleTime(), 0);
    t.Frames(1);
    EXPECT_EQ(e.particleCount(), 5); // the burst at 0 fired again
    EXPECT_EQ(child.particleCount(), 2);

    e.Stop();
    EXPECT_FALSE(child.isEmitting());
    e.Clear();
    EXPECT_EQ(child.particleCount(), 0);
    // Both conditions for playing are gone: Stop ended the emission and Clear removed the live
    // particles.
    EXPECT_FALSE(e.isPlaying());
}

TEST(ParticleEffect, PlaysWhenItsObjectIsActivatedAndVanishesWhenDeactivated) {
    test::TestWorld t;
    GameObject& fx = t.world.CreateObject("HitFx");
    // Deactivated before the components are added, so their settings are in place when activation
    // starts the effect.
    fx.SetActive(false);
    auto& e = fx.AddComponent<ParticleEffect>();
    e.rateOverTime = 0;
    e.bursts = {{0, 6}};
    auto& manual = fx.AddComponent<ParticleEffect>();
    manual.playOnAwake = false;
    manual.bursts = {{0, 6}};
    fx.SetActive(true);
    t.Frames(1);
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(e.particleCount(), 6);
    EXPECT_FALSE(manual.isPlaying());
    // Deactivating and at once reactivating restarts it: the usual way to replay a hit effect.
    t.RunFor(0.5);
    fx.SetActive(false);
    // No frame has run since the deactivation, so the particles vanish at once.
    EXPECT_EQ(e.particleCount(), 0);
    fx.SetActive(true);
    EXPECT_FLOAT_EQ(e.cycleTime(), 0);
    t.Frames(1);
    EXPECT_EQ(e.particleCount(), 6);
}

TEST(ParticleEffect, EmitsAlongItsFrameAndFallsWithItsShareOfGravity) {
    test::TestWorld t;
    InstallFx(t.world).gravity = {0, -10, 0};
    ParticleEffect& e = QuietEffect(t.world);
    e.transform().SetEulerAngles({0, 90, 0}); // +z of the effect is world +x
    e.transform().SetPosition({3, 0, 0});
    e.worldSpace = true;
    e.shape = EmitShape::Point;
    e.spreadAngle = 0;
    e.startSpeed = 2;
    e.gravityModifier = 0.5f;
    e.bursts = {{0, 4}};
    e.Play();
    t.Frames(1);
    t.RunFor(1.0);
    for (const Particle& p : e.particles()) {
        EXPECT_NEAR(p.velocity.x, 2, 1e-4);
        EXPECT_NEAR(p.velocity.z, 0, 1e-4);
        // Half of the gravity of 10 gives an acceleration of 5, hence a fall speed of 5 times the
        // age.
        EXPECT_NEAR(p.velocity.y, -5 * p.age, 1e-3);
        EXPECT_NEAR(p.position.x, 3 + 2 * p.age, 1e-3);
    }
    // In the effect's own frame, particles move with the effect.
    e.worldSpace = false;
    // Replaying clears the particles emitted in world space, so those read below belong to the
    // effect's own frame.
    e.Play();
    t.Frames(1);
    e.transform().SetPosition({0, 7, 0});
    ASSERT_GT(e.particleCount(), 0);
    // No frame runs after the move, so the height of 7 comes from applying the current transform
    // to a stored local position.
    EXPECT_NEAR(e.WorldPosition(e.particles()[0]).y, 7, 1e-3);
}

TEST(ParticleEffect, ShapesKeepParticlesWithinTheirVolumeAndSpread) {
    struct Case {
        EmitShape shape;
        float radius;
        float spread;
    };
    for (const Case& c :
         {Case{EmitShape::Sphere, 2, 0}, Case{EmitShape::Cone, 1.5f, 30}, Case{EmitShape::Point, 0, 10}}) {
        test::TestWorld t;
        ParticleEffect& e = QuietEffect(t.world);
        e.shape = c.shape;
        e.radius = c.radius;
        e.spreadAngle = c.spread;
        e.startSpeed = 1;
        e.bursts = {{0, 200}};
        e.Play();
        // A tiny step fires the burst at 0 but moves a particle by only about a millionth of a
        // unit, so the positions checked are practically the spawn points.
        e.Simulate(1e-6f);
        // Starts at the largest z that a velocity of length 1 can have.
        float minZ = 1;
        for (const Particle& p : e.particles()) {
            EXPECT_LE(glm::length(p.position), c.radius + 1e-3f);
            EXPECT_NEAR(glm::length(p.velocity), 1, 1e-4);
            minZ = std::min(minZ, p.velocity.z);
            if (c.shape == EmitShape::Cone) {
                // A cone emits from a flat disc across its axis, so the spawn points have no
                // depth.
                EXPECT_NEAR(p.position.z, 0, 1e-4);
            }
        }
        if (c.shape == EmitShape::Sphere) {
            EXPECT_LT(minZ, -0.5f); // all round, not a cone
        } else {
            // A unit direction within an angle of +z has a z of at least that angle's cosine:
            // about 0.866 for 30 degrees and 0.985 for 10.
            EXPECT_GE(minZ, std::cos(glm::radians(c.spread)) - 1e-4f);
        }
    }
}
