#pragma once
// Whole numbers as the wallet shows them.
#include <string>

namespace sinkhole {

/// `value` cut toward zero, in decimal digits ("41", "-5", "0" for -0.5).
std::string WholeNumberText(float value);

} // namespace sinkhole
