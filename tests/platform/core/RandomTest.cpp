/*
 * Checks that a seed fixes the whole sequence and that drawn values keep to their ranges.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

using namespace gs;

TEST(Random, SameSeedSameSequenceAndValuesInRange) {
    Random::seed(7);
    std::vector<float> a;
    for (int i = 0; i < 100; ++i)
        a.push_back(Random::range(-2.0f, 3.0f));
    Random::seed(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random::range(-2.0f, 3.0f), a[static_cast<size_t>(i)]);
    for (float v : a) {
        EXPECT_GE(v, -2.0f);
        EXPECT_LE(v, 3.0f);
    }
    for (int i = 0; i < 1000; ++i) {
        // Whole-number ranges leave out the upper end, so this gives 3, 4 or 5.
        int n = Random::range(3, 6);
        EXPECT_TRUE(n >= 3 && n < 6);
        EXPECT_LE(Random::insideUnitCircle().length(), 1.0f);
        EXPECT_LE(Random::insideUnitSphere().length(), 1.0f);
        EXPECT_NEAR(Random::onUnitSphere().length(), 1.0f, 1e-5f);
    }
    // An empty range gives back its lower end.
    EXPECT_EQ(Random::range(5, 5), 5);
}
