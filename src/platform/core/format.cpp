#include "platform/core/format.h"

#include <cmath>
#include <cstdio>

namespace sinkhole {

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string s(buf);
    for (char& c : s)
        if (c == ',') c = '.'; // whatever the C locale, the separator is a point
    return s;
}

} // namespace sinkhole
