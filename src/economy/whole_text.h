#pragma once
// Whole numbers as the wallet shows them. Every coin count on the screen goes through these, so that
// what the player reads adds up: a shown total plus a shown change is the next shown total.
#include <string>

namespace sinkhole {

/// The whole number the player sees for `value`: cut toward zero (41.9 shows as 41, -0.5 as 0).
double ShownWhole(float value);

/// `value` as shown, in decimal digits ("41", "-5", "0" for -0.5).
std::string WholeNumberText(float value);

/// A change from `before` to `after` as shown: the difference of the two shown values, not the
/// change cut on its own (10.5 to 41 shows as 31: the counter goes from 10 to 41).
std::string ShownChangeText(float before, float after);

} // namespace sinkhole
