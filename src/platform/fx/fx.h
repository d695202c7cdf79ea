#pragma once
/// Particle effects, simulated on the processor each frame into a fixed-capacity array, so that a
/// headless run spends the same random numbers and a window only has to draw what is there.
///
/// An effect runs on scaled time (it slows with the time scale, like the rest of the scene). It
/// simulates in its `Update`, so an effect on an inactive object or a disabled effect stands still.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class World;

/// Where new particles start and which way they fly (in the effect's local frame, +z forward).
enum class EmitShape {
    Point,  ///< from the origin, within `spreadAngle` of +z
    Sphere, ///< from inside a sphere of `radius`, outward from the centre
    Cone,   ///< from a disc of `radius` across +z, within `spreadAngle` of +z
};

/// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0;
    int count = 0;
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

struct Particle {
    Vec3 position{0}; ///< in the simulation space (see `ParticleEffect::worldSpace`)
    Vec3 velocity{0}; ///< units per second, same space
    float age = 0;    ///< seconds
    float lifetime = 1;
    float size = 1;
    Color color;
};

/// Per-world settings of the effects.
struct Fx {
    /// Units per second squared that a `gravityModifier` of 1 applies (world space).
    Vec3 gravity{0, -9.81f, 0};
};

/// Emplaces the effects' settings (optional: effects use the defaults without it).
Fx& InstallFx(World& world);

class ParticleEffect : public Component {
public:
    // --- scene fields ------------------------------------------------------------------------
    /// Seconds of one emission cycle.
    float duration = 1;
    /// Starts a new cycle (bursts again) at the end of each one.
    bool looping = false;
    /// Plays each time the effect becomes enabled on an active object.
    bool playOnAwake = true;
    /// Particles per second, spread evenly over the cycle.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    /// Seconds a particle lives.
    float startLifetime = 1;
    /// Units per second along the emission direction.
    float startSpeed = 5;
    /// World units across.
    float startSize = 1;
    Color startColor;
    /// The colour a particle reaches at the end of its life, linearly from `startColor`.
    Color endColor;
    /// Multiplies the `Fx` gravity.
    float gravityModifier = 0;
    EmitShape shape = EmitShape::Cone;
    /// Degrees from +z, 0 to 180.
    float spreadAngle = 25;
    /// Units of the effect's frame, for the sphere and cone shapes.
    float radius = 1;
    /// Particles alive at most; emission beyond it is dropped.
    int maxParticles = 1000;
    /// Particles stay where they were emitted when the effect moves (else they move with it).
    bool worldSpace = false;

    // --- control -----------------------------------------------------------------------------
    /// Clears the particles and starts from the beginning of a cycle, on this effect and on the
    /// active effects below its object.
    void Play();
    /// Stops emitting (here and below); the particles alive live out their lifetimes.
    void Stop();
    /// Removes every particle (here and below); a playing effect goes on emitting.
    void Clear();
    /// Playing: emitting, or a finished cycle whose particles still live.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// The live particles, for drawing; valid until the next update or control call.
    std::span<const Particle> particles() const { return particles_; }
    /// A particle's position in world space.
    Vec3 WorldPosition(const Particle& p) const;
    /// Seconds into the current cycle.
    float cycleTime() const { return time_; }

    /// Advances the simulation by `seconds` (the update does it with the frame's scaled time).
    void Simulate(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(TypeBuilder<ParticleEffect>& t);

private:
    void Restart();
    void EndEmission();
    void Reserve();
    void AgeParticles(float seconds, Vec3 gravity);
    void EmitOverInterval(float from, float to);
    void Emit(int count);
    Particle Spawn();
    Vec3 RandomDirectionInCone(float degrees);
    Vec3 Gravity() const;

    std::vector<Particle> particles_;
    Random random_;
    float time_ = 0;
    float emitDebt_ = 0;   ///< fractional particles owed by the rate
    size_t nextBurst_ = 0; ///< the first burst of this cycle not yet fired
    bool playing_ = false;
    bool emitting_ = false;
};

void RegisterFxTypes(TypeRegistry& registry);

} // namespace sinkhole
