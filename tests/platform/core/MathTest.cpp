#include "platform/core/Math.h"

#include <gtest/gtest.h>

using namespace gs;

// Inputs on which glibc's float functions give x86-64 one last bit and aarch64 another; the
// expected floats are the x86-64 results of the portable ones, so the arm64 build of this test
// (scripts/test-arm64) fails if they ever go back to an architecture's own rounding.
TEST(PortableMath, SameLastBitOnEveryArchitecture) {
    struct Unary {
        const char* name;
        float (*f)(float);
        float x, expected;
    };
    const Unary unary[] = {
        {"tan", portable::tan, 0x1.146524p+0f, 0x1.dea64ep+0f},
        {"tan", portable::tan, 0x1.efe1d4p-1f, 0x1.745f4ep+0f},
        {"asin", portable::asin, -0x1.048bd4p-1f, -0x1.11590ap-1f},
        {"asin", portable::asin, -0x1.1f744p-1f, -0x1.31364ep-1f},
        {"acos", portable::acos, -0x1.3394c4p-1f, 0x1.1b8c9ap+1f},
        {"acos", portable::acos, 0x1.24716p-1f, 0x1.ecfb8cp-1f},
    };
    for (const Unary& c : unary)
        EXPECT_EQ(c.f(c.x), c.expected) << c.name << "(" << c.x << ")";

    EXPECT_EQ(portable::atan2(0x1.1e9ed4p+3f, 0x1.ad11dp+0f), 0x1.62c486p+0f);
    EXPECT_EQ(portable::atan2(0x1.2d607p+1f, 0x1.f7e9dp+0f), 0x1.bfbb34p-1f);
}

// (1 + 2^-23)² is 1 + 2^-22 + 2^-46: a product rounded on its own loses the 2^-46, a fused
// multiply-add keeps it. Everything of ours is built without contraction, which an optimised
// arm64 build of this test shows (unoptimised builds never fuse).
TEST(PortableMath, ProductsAreRoundedBeforeTheyAreAdded) {
    volatile float justAboveOne = 1 + 0x1p-23f, roundedSquare = 1 + 0x1p-22f;
    const float x = justAboveOne, square = roundedSquare;
    EXPECT_EQ(x * x - square, 0.0f);
}
