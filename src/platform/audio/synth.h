#pragma once
/// Sound clips synthesised from recipes (the `recipe` object of a clip file entry), so no recorded
/// media ships with the game. See docs/rendering.md ("Sound") for the keys.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace sinkhole {

/// Renders `seconds` of a recipe at `sampleRate` into mono samples in [-1, 1]. A recipe is a voice
/// (`wave`, `hz`, `toHz`, `attack`, `release`, `decay`, `volume`, `lowpass`), a tune (`notes` with
/// `bpm` and `step`), or `layers` of recipes mixed together. Fails with the problem (key and what was
/// expected) for a recipe it cannot read, leaving `out` empty.
Result<Done> Synthesize(const nlohmann::json& recipe, float seconds, int sampleRate, std::vector<float>& out);

} // namespace sinkhole
