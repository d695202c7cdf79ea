// Oscillators, envelopes, note sequences and layers: the whole of the game's sound design as numbers.
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/core/format.h"

namespace sinkhole {

namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// The initial values are the defaults of a recipe, since a key that is absent leaves its member
// untouched.
struct VoiceRecipe {
    Wave wave = Wave::Sine;
    double hz = 440, toHz = 440;
    double attack = 0.005, release = 0.05;
    double decay = 0; ///< per second, exponential
    double volume = 0.5;
    double lowpass = 0; ///< 0 (none) to just below 1 (very dull)
};

// An empty result means success, and a string is the error. A missing key succeeds without writing
// `out`; both bounds are allowed values.
std::optional<std::string> Number(const nlohmann::json& r, const char* key, double lo, double hi,
                                  double& out) {
    if (!r.contains(key)) return std::nullopt;
    const auto& v = r[key];
    if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
        return std::string("recipe key '") + key + "': expected a number from " +
               FloatToText(static_cast<float>(lo)) + " to " + FloatToText(static_cast<float>(hi)) + ", got " +
               v.dump();
    out = v.get<double>();
    return std::nullopt;
}

std::optional<std::string> ReadVoice(const nlohmann::json& r, VoiceRecipe& v) {
    if (r.contains("wave")) {
        static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                              {"square", Wave::Square},
                                                              {"triangle", Wave::Triangle},
                                                              {"saw", Wave::Saw},
                                                              {"noise", Wave::Noise}};
        const auto& w = r["wave"];
        // A value that is not a string matches no entry, so it gets the same message as an unknown
        // name.
        const auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const auto& p) {
            return w.is_string() && w.get<std::string>() == p.first;
        });
        if (it == std::end(kWaves)) return "recipe key 'wave': expected sine, square, triangle, saw or noise";
        v.wave = it->second;
    }
    // The lower bound of 1 also keeps `hz` from being zero, which matters because RenderVoice and
    // Render divide by it.
    if (auto e = Number(r, "hz", 1, 20000, v.hz)) return e;
    // Must stand between the two reads: a recipe with only hz 880 then holds 880 instead of
    // sweeping to the default 440.
    v.toHz = v.hz;
    if (auto e = Number(r, "toHz", 1, 20000, v.toHz)) return e;
    if (auto e = Number(r, "attack", 0, 10, v.attack)) return e;
    if (auto e = Number(r, "release", 0, 10, v.release)) return e;
    if (auto e = Number(r, "decay", 0, 100, v.decay)) return e;
    if (auto e = Number(r, "volume", 0, 1, v.volume)) return e;
    // The bound stays below 1 because at 1 the filter in RenderVoice would let none of the input
    // through.
    if (auto e = Number(r, "lowpass", 0, 0.999, v.lowpass)) return e;
    return std::nullopt;
}

// A fixed generator, so the same recipe always gives the same noise.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    double Next() {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to run from -1 to just below 1: 0 gives -1, and 12582912
        // gives 0.5.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

double Oscillator(Wave w, double phase, Noise& noise) {
    // Phase counts whole cycles, so only its fraction matters: 3.25 is a quarter of the way
    // through a cycle.
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine:
        return std::sin(2 * std::numbers::pi * p);
    case Wave::Square:
        return p < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle:
        // Rises from -1 at p = 0 through 0 at 0.25 to 1 at 0.5, then falls back through 0 at 0.75.
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Saw:
        return 2 * p - 1;
    case Wave::Noise:
        return noise.Next();
    }
    return 0;
}

// One voice of `seconds` added into out[start...], its pitch sweeping exponentially from hz to toHz.
void RenderVoice(const VoiceRecipe& v, double seconds, int rate, size_t start, double pitchScale,
                 std::vector<float>& out) {
    // The inner min keeps the unsigned subtraction from wrapping when `start` lies past the end; n
    // is then 0. A voice running over the end of the buffer is cut there.
    const size_t n = std::min(out.size() - std::min(out.size(), start), static_cast<size_t>(seconds * rate));
    Noise noise;
    double phase = 0, filtered = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = seconds > 0 ? t / seconds : 0;
        // Equal times cover equal pitch ratios: from 200 to 800 Hz, the halfway point is 400, not
        // 500.
        const double hz = v.hz * std::pow(v.toHz / v.hz, u) * pitchScale;
        double s = Oscillator(v.wave, phase, noise);
        // Phase is accumulated step by step, so the waveform stays continuous while the frequency
        // changes.
        phase += hz / rate;
        // A one-pole filter: at 0 the sample passes unchanged, at 0.9 the output moves a tenth of
        // the way towards it.
        filtered = filtered * v.lowpass + s * (1 - v.lowpass);
        s = filtered;
        double env = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
        // Multiplied with the attack, so the two may overlap in a short note. With release 0.05 in
        // a 1 s voice, the factor at 0.975 s is 0.5.
        if (v.release > 0) env *= std::clamp((seconds - t) / v.release, 0.0, 1.0);
        if (v.decay > 0) env *= std::exp(-v.decay * t);
        out[start + i] += static_cast<float>(s * env * v.volume);
    }
}

std::optional<std::string> Render(const nlohmann::json& r, double seconds, int rate,
                                  std::vector<float>& out) {
    if (!r.is_object()) return "a recipe must be an object";
    // With `layers` present, the object's other keys are not read. Each layer starts at sample 0
    // and is added to the same buffer; an empty array renders silence.
    if (r.contains("layers")) {
        if (!r["layers"].is_array()) return "recipe key 'layers': expected an array of recipes";
        for (const auto& layer : r["layers"])
            if (auto e = Render(layer, seconds, rate, out)) return e;
        return std::nullopt;
    }
    VoiceRecipe v;
    if (auto e = ReadVoice(r, v)) return e;
    if (!r.contains("notes")) {
        RenderVoice(v, seconds, rate, 0, 1, out);
        return std::nullopt;
    }
    // A tune: MIDI note numbers (null rests), one every `step` beats, repeated to fill the clip.
    const auto& notes = r["notes"];
    if (!notes.is_array() || notes.empty())
        return "recipe key 'notes': expected a non-empty array of MIDI notes";
    for (const auto& n : notes)
        if (!n.is_null() && (!n.is_number() || n.get<double>() < 0 || n.get<double>() > 127))
            return "recipe key 'notes': expected MIDI note numbers from 0 to 127, or null for a rest";
    double bpm = 120, step = 0.5;
    if (auto e = Number(r, "bpm", 20, 400, bpm)) return e;
    if (auto e = Number(r, "step", 0.0625, 16, step)) return e;
    const double noteSeconds = 60.0 / bpm * step;
    // Rounded up so the last note may be partial: at 120 bpm and step 0.5 a note lasts 0.25 s, so
    // a 1.1 s clip takes 5 notes and the fifth is cut after about 0.1 s.
    const size_t count = static_cast<size_t>(std::ceil(seconds / noteSeconds));
    for (size_t i = 0; i < count; ++i) {
        const auto& n = notes[i % notes.size()];
        if (n.is_null()) continue;
        const double hz = 440.0 * std::pow(2.0, (n.get<double>() - 69) / 12);
        // Dividing by `hz` makes the note set the starting pitch, leaving only the ratio of `toHz`
        // to `hz` in effect: 440 to 880 makes each note rise an octave.
        const double pitchScale = hz / v.hz;
        // The start is computed from the index each time, so rounding to whole samples does not
        // add up over a long tune.
        RenderVoice(v, noteSeconds, rate, static_cast<size_t>(static_cast<double>(i) * noteSeconds * rate),
                    pitchScale, out);
    }
    return std::nullopt;
}

} // namespace

Result<Done> Synthesize(const nlohmann::json& recipe, float seconds, int sampleRate,
                        std::vector<float>& out) {
    out.assign(static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate)), 0.0f);
    if (auto e = Render(recipe, seconds, sampleRate, out)) {
        // Earlier layers may already be mixed in when a later one fails, so the partial result is
        // dropped.
        out.clear();
        return Fail(std::move(*e));
    }
    // Clamped only after all voices are summed, since layers can exceed 1 together;
    // SdlMixerBackend::Prepare relies on this range when it scales to 16 bits.
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return Done{};
}

} // namespace sinkhole
