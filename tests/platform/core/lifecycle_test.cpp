#include <gtest/gtest.h>
#include "support/test_world.h"
using namespace sinkhole;
TEST(Lifecycle, Compiles) { test::TestWorld t; t.Frames(2); }
