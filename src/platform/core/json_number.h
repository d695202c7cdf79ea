#pragma once
/// Numbers from content files that the game keeps as floats. A JSON number may be any double; one
/// beyond what a float holds (1e39) would become infinity where it is stored and break whatever
/// measures with it later, so it is refused where it is read, with the range in the message.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

namespace sinkhole {

/// The range a float field accepts, as content messages write it.
inline constexpr const char* kFloatRange = "-3.4e38 to 3.4e38";

/// `v` as a float when it is a number a float holds (finite, at most FLT_MAX in size); nothing else.
std::optional<float> FloatFrom(const nlohmann::json& v);
std::optional<float> FloatFrom(const nlohmann::ordered_json& v);

/// `v` into `out` when it is an array of exactly `out.size()` numbers a float holds; false otherwise
/// (`out` may then be partly written).
bool FloatsFrom(const nlohmann::json& v, std::span<float> out);

} // namespace sinkhole
