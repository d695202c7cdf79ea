// ParticleEffect: emission by rate and bursts over a cycle, ageing, colour over life.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"

namespace sinkhole {

namespace {
constexpr float kPi = 3.14159265358979f;

Color Lerp(const Color& a, const Color& b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}
} // namespace

// The returned settings may be changed at any time: `Gravity` looks them up again on each
// simulation step.
Fx& InstallFx(World& world) {
    return world.Emplace<Fx>();
}

void ParticleEffect::Awake() {
    // A generator of its own, seeded once from the world's: the game's random draws then do not
    // depend on how many particles the effects happened to emit.
    random_.Seed(world().random.NextBits());
    Reserve();
}

// Calls `Restart` and not `Play`, which would also start the effects below this object, even those
// with `playOnAwake` off.
void ParticleEffect::OnEnable() {
    if (playOnAwake) Restart();
}

void ParticleEffect::OnDisable() {
    playing_ = emitting_ = false;
    particles_.clear();
}

void ParticleEffect::Update() {
    Simulate(world().time.deltaTime);
}

void ParticleEffect::Play() {
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>())
        e->Restart();
}

void ParticleEffect::Stop() {
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>())
        e->EndEmission();
}

void ParticleEffect::Clear() {
    for (ParticleEffect* e : gameObject().GetComponentsInChildren<ParticleEffect>()) {
        e->particles_.clear();
        // With its particles gone, an effect that no longer emits has nothing left to play out.
        if (!e->emitting_) e->playing_ = false;
    }
}

// Reserving again picks up a `maxParticles` raised since the last start.
void ParticleEffect::Restart() {
    Reserve();
    particles_.clear();
    // Bursts fire in time order; a scene may list them in any order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    time_ = 0;
    emitDebt_ = 0;
    nextBurst_ = 0;
    playing_ = emitting_ = true;
}

// While particles remain, `playing_` stays true so that `Simulate` goes on ageing them; it clears
// the flag when the last one dies.
void ParticleEffect::EndEmission() {
    emitting_ = false;
    if (particles_.empty()) playing_ = false;
}

// Only ever grows the array. `Emit` stops at the capacity, so adding particles never reallocates.
void ParticleEffect::Reserve() {
    const auto cap = static_cast<size_t>(std::max(0, maxParticles));
    if (particles_.capacity() < cap) particles_.reserve(cap);
}

void ParticleEffect::Simulate(float seconds) {
    if (!playing_ || seconds <= 0) return;
    // Ageing comes before emission, so particles born in this step keep age 0 and their starting
    // place until the next one.
    AgeParticles(seconds, Gravity());
    if (emitting_) {
        // A cycle of no length would loop forever within one frame.
        const float cycle = std::max(duration, 0.001f);
        float from = time_;
        float to = time_ + seconds;
        // Each pass covers the rest of one cycle. With a looping duration of 1, `time_` 0.75 and a
        // step of 2.5, it emits over 0.75 to 1, twice over 0 to 1, then over 0 to 0.25, and
        // `time_` ends at 0.25.
        for (;;) {
            if (to < cycle) {
                EmitOverInterval(from, to);
                time_ = to;
                break;
            }
            EmitOverInterval(from, cycle);
            if (!looping) {
                time_ = cycle;
                emitting_ = false;
                break;
            }
            // A long frame may pass several cycles; each bursts again.
            to -= cycle;
            from = 0;
            nextBurst_ = 0;
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::AgeParticles(float seconds, Vec3 gravity) {
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // Order does not matter for drawing additive sprites; swap-remove keeps this O(1).
            p = particles_.back();
            particles_.pop_back();
            // The index stays put, because the particle moved into this slot has not been aged
            // yet.
            continue;
        }
        // Velocity changes before position: from rest, gravity of -10 over 0.1 s gives a speed of
        // -1 and a move of -0.1 in the same step.
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        // The age is below the lifetime here, so the lifetime is above zero and the ratio stays
        // under 1.
        p.color = Lerp(startColor, endColor, p.age / p.lifetime);
        ++i;
    }
}

// The fraction of a particle is carried over. At a rate of 10 and steps of 0.25 s, the first owes
// 2.5, emits 2 and keeps 0.5; the next then owes 3 and emits 3.
void ParticleEffect::EmitOverInterval(float from, float to) {
    emitDebt_ += std::max(0.0f, rateOverTime) * (to - from);
    const int owed = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(owed);
    Emit(owed);
    // Needs the time order made by `Restart`. The end of the interval is included, and
    // `nextBurst_` keeps a burst on the boundary from firing again in the next step.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= to)
        Emit(bursts[nextBurst_++].count);
}

void ParticleEffect::Emit(int count) {
    const auto cap = std::min(particles_.capacity(), static_cast<size_t>(std::max(0, maxParticles)));
    for (int i = 0; i < count && particles_.size() < cap; ++i)
        particles_.push_back(Spawn());
}

Vec3 ParticleEffect::RandomDirectionInCone(float degrees) {
    const float angle = std::clamp(degrees, 0.0f, 180.0f) * kPi / 180.0f;
    // Uniform over the spherical cap: z uniform between cos(angle) and 1.
    const float z = random_.Range(std::cos(angle), 1.0f);
    const float phi = random_.Range(0.0f, 2 * kPi);
    // Rounding could push the difference just below zero, and the root would then be NaN.
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Particle ParticleEffect::Spawn() {
    Vec3 position{0};
    Vec3 direction{0, 0, 1};
    switch (shape) {
    case EmitShape::Point:
        direction = RandomDirectionInCone(spreadAngle);
        break;
    case EmitShape::Sphere: {
        direction = RandomDirectionInCone(180);
        // The cube root spreads the starts evenly through the volume: a draw of 0.125 gives half
        // the radius, and that inner ball holds an eighth of the volume.
        position = direction * (radius * std::cbrt(random_.Value()));
        break;
    }
    case EmitShape::Cone: {
        // The square root does the same for the disc's area: a draw of 0.25 gives half the radius,
        // which encloses a quarter of the area.
        const float r = radius * std::sqrt(random_.Value());
        const float phi = random_.Range(0.0f, 2 * kPi);
        position = {r * std::cos(phi), r * std::sin(phi), 0};
        direction = RandomDirectionInCone(spreadAngle);
        break;
    }
    }
    Particle p;
    p.velocity = direction * startSpeed;
    p.position = position;
    if (worldSpace) {
        p.position = transform().TransformPoint(position);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    return p;
}

// Particles simulated in the effect's own frame need the world's gravity turned into that frame,
// or a tilted effect would pull them sideways.
Vec3 ParticleEffect::Gravity() const {
    const Fx* fx = world().Find<Fx>();
    const Vec3 g = (fx ? fx->gravity : Fx{}.gravity) * gravityModifier;
    return worldSpace ? g : transform().InverseTransformDirection(g);
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : transform().TransformPoint(p.position);
}

} // namespace sinkhole
