#pragma once
/// Numbers as the game's texts show them.
#include <string>

namespace sinkhole {

/// A 32-bit float in the general format with 7 significant digits (C's %.7G): no trailing zeros, no
/// point for whole numbers, a two-digit exponent below 1E-04 or from 1E+07 (12, 12.5, 0.6666667, -1,
/// 1E-05, 1.234568E+07). Always a point as the separator.
std::string FloatToText(float value);

} // namespace sinkhole
