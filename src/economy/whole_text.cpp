#include "economy/whole_text.h"

#include <cmath>

#include "platform/core/format.h"

namespace sinkhole {

namespace {
std::string DigitsOf(double whole) {
    // Beyond the range of a 64-bit integer (or not a number) the cast would be undefined.
    if (!(std::fabs(whole) < 9.2e18)) return FloatToText(static_cast<float>(whole));
    return std::to_string(static_cast<long long>(whole));
}
} // namespace

double ShownWhole(float value) {
    return std::trunc(static_cast<double>(value));
}

std::string WholeNumberText(float value) {
    return DigitsOf(ShownWhole(value));
}

std::string ShownChangeText(float before, float after) {
    return DigitsOf(ShownWhole(after) - ShownWhole(before));
}

} // namespace sinkhole
