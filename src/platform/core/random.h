#pragma once
/// Seeded random numbers, the same sequence for the same seed on every platform.
#include <cstdint>

namespace sinkhole {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    /// An integer from `min` (inclusive) to `max` (exclusive); `min` when the range is empty.
    int Range(int min, int max);
    /// A float from `min` to `max`, both inclusive.
    float Range(float min, float max);
    /// A float from 0 to 1, both inclusive.
    float Value();
    uint64_t NextBits();

private:
    uint64_t s_[4]{};
};

} // namespace sinkhole
