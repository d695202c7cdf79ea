#pragma once
// Compares two vectors component by component, each within `tolerance`.
#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace sinkhole::test {

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace sinkhole::test
