/*
 * Pins the first random draw after seeding with 1, whatever ran earlier.
 */
#include <gtest/gtest.h>
#include "scene/random.h"
TEST(Smoke, Rand) { EngineSrand(1); EXPECT_EQ(EngineRand(), 41); }
