/*
 * Reads JSON numbers as floats through one template, so that both document types get the same
 * range check, and fills a span from an array on the same path.
 */
#include "platform/core/json_number.h"

#include <cmath>
#include <limits>

namespace sinkhole {
namespace {

template <class J> std::optional<float> FloatOf(const J& v) {
    if (!v.is_number()) return std::nullopt;
    // Integers come through here too, so 7 gives 7.0f. The test below is written negated so that a
    // NaN, for which the comparison is false, is refused as well.
    const double d = v.template get<double>();
    // Converting a double beyond the float range is undefined, not infinity: test before converting.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

} // namespace

std::optional<float> FloatFrom(const nlohmann::json& v) {
    return FloatOf(v);
}
std::optional<float> FloatFrom(const nlohmann::ordered_json& v) {
    return FloatOf(v);
}

bool FloatsFrom(const nlohmann::json& v, std::span<float> out) {
    if (!v.is_array() || v.size() != out.size()) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        const std::optional<float> f = FloatOf(v[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

} // namespace sinkhole
