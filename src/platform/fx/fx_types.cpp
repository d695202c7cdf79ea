// The scene declaration of ParticleEffect: shapes and bursts have parsers of their own.
#include <nlohmann/json.hpp>

#include "platform/core/json_number.h"
#include "platform/fx/fx.h"

namespace sinkhole {

namespace {
// The field is written only after a name has matched, so a failed parse leaves the shape it held
// before. The match is exact and case-sensitive: "cone" is accepted, "Cone" is refused.
Result<Done> ParseShape(void* field, const nlohmann::json& v) {
    static constexpr const char* kExpect = "\"point\", \"sphere\" or \"cone\"";
    if (!v.is_string()) return Fail(kExpect);
    const std::string s = v.get<std::string>();
    auto& shape = *static_cast<EmitShape*>(field);
    if (s == "point")
        shape = EmitShape::Point;
    else if (s == "sphere")
        shape = EmitShape::Sphere;
    else if (s == "cone")
        shape = EmitShape::Cone;
    else
        return Fail(kExpect);
    return Done{};
}

// Collects the bursts in a local vector and moves it into the field at the end, so one bad entry
// refuses the whole array and leaves the field's earlier bursts as they were. An empty array is
// valid and clears them.
Result<Done> ParseBursts(void* field, const nlohmann::json& v) {
    static constexpr const char* kExpect =
        "an array of bursts, each {\"time\": seconds (0 to 3.4e38), \"count\": particles (0 or more)}";
    if (!v.is_array()) return Fail(kExpect);
    std::vector<ParticleBurst> out;
    for (const auto& b : v) {
        // The order of these tests matters: indexing a const json object with a key it lacks is
        // undefined, so contains has to come before the lookup. A count written as 3.0 is refused,
        // since it is stored as a float and not an integer.
        if (!b.is_object() || !b.contains("count") || !b["count"].is_number_integer()) return Fail(kExpect);
        ParticleBurst burst;
        burst.count = b["count"].get<int>();
        // Without a time the burst keeps its default of 0, the start of the cycle.
        if (b.contains("time")) {
            const std::optional<float> time = FloatFrom(b["time"]);
            if (!time) return Fail(kExpect);
            burst.time = *time;
        }
        if (burst.count < 0 || burst.time < 0) return Fail(kExpect);
        out.push_back(burst);
    }
    *static_cast<std::vector<ParticleBurst>*>(field) = std::move(out);
    return Done{};
}
} // namespace

// ParseShape and ParseBursts get the field as a void pointer and cast it back unchecked, so each
// must stay paired with a member of exactly the type it casts to.
void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& t) {
    t.Name("ParticleEffect")
        .Field("duration", &ParticleEffect::duration)
        .Field("looping", &ParticleEffect::looping)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("rateOverTime", &ParticleEffect::rateOverTime)
        .CustomField("bursts", &ParticleEffect::bursts, "bursts", ParseBursts)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("endColor", &ParticleEffect::endColor)
        .Field("gravityModifier", &ParticleEffect::gravityModifier)
        .CustomField("shape", &ParticleEffect::shape, "a shape", ParseShape)
        .Field("spreadAngle", &ParticleEffect::spreadAngle)
        .Field("radius", &ParticleEffect::radius)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .Field("worldSpace", &ParticleEffect::worldSpace)
        .Method("Play", &ParticleEffect::Play)
        .Method("Stop", &ParticleEffect::Stop)
        .Method("Clear", &ParticleEffect::Clear);
}

void RegisterFxTypes(TypeRegistry& registry) {
    registry.Add<ParticleEffect>();
}

} // namespace sinkhole
