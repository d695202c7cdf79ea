#include "economy/whole_text.h"

#include <cmath>

#include "platform/core/format.h"

namespace sinkhole {

std::string WholeNumberText(float value) {
    const double whole = std::trunc(static_cast<double>(value));
    // Beyond the range of a 64-bit integer (or not a number) the cast would be undefined.
    if (!(std::fabs(whole) < 9.2e18)) return FloatToText(static_cast<float>(whole));
    return std::to_string(static_cast<long long>(whole));
}

} // namespace sinkhole
