#include "platform/render/RenderScaleController.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gs;

namespace {

constexpr double kBudget = 1.0 / 60;

// Feeds whole judging windows of frames that each took `seconds`, settling frames included.
void feed(RenderScaleController& c, double seconds, int windows) {
    const int frames =
        windows * static_cast<int>(RenderScaleController::kWindow + RenderScaleController::kSettle);
    for (int i = 0; i < frames; ++i)
        c.frameDone(seconds);
}

RenderScaleController automatic(float start = 1) {
    return RenderScaleController({.automatic = true, .scale = start, .minScale = 0.5f});
}

TEST(RenderScaleController, AFixedScaleIgnoresFrameTimesAndStaysInRange) {
    struct Case {
        float asked, kept;
    } cases[] = {{0.75f, 0.75f}, {1, 1}, {2, 1}, {0, 1}, {-1, 1}, {0.05f, 0.1f}};
    for (const Case& k : cases) {
        RenderScaleController c({.automatic = false, .scale = k.asked});
        feed(c, kBudget * 4, 5);
        EXPECT_FLOAT_EQ(c.scale(), k.kept) << "asked " << k.asked;
    }
}

TEST(RenderScaleController, SlowFramesStepDownTowardTheBudgetButNotBelowTheFloor) {
    RenderScaleController c = automatic();
    // Twice the budget: pixel work goes with the square, so about 1/√2 × 0.9 of the size.
    for (size_t i = 0; i < RenderScaleController::kWindow; ++i)
        c.frameDone(kBudget * 2);
    EXPECT_NEAR(c.scale(), std::sqrt(0.45f), 1e-3);
    // Frames barely over the budget still step down by at least the smallest step.
    RenderScaleController d = automatic(0.6f);
    for (size_t i = 0; i < RenderScaleController::kWindow; ++i)
        d.frameDone(kBudget * 1.01);
    EXPECT_FLOAT_EQ(d.scale(), 0.55f);

    feed(c, kBudget * 10, 10);
    EXPECT_FLOAT_EQ(c.scale(), 0.5f) << "the floor holds however slow the frames";
}

TEST(RenderScaleController, FramesWithRoomToSpareStepBackUpAndInBetweenItHolds) {
    RenderScaleController c = automatic(0.5f);
    feed(c, kBudget * 0.8, 4);
    EXPECT_FLOAT_EQ(c.scale(), 0.5f) << "under the budget without a clear margin";
    feed(c, kBudget * 0.3, 1);
    EXPECT_FLOAT_EQ(c.scale(), 0.55f);
    feed(c, kBudget * 0.3, 20);
    EXPECT_FLOAT_EQ(c.scale(), 1.0f);
}

TEST(RenderScaleController, OneSlowFrameInAWindowDoesNotMoveItAndAChangeSettlesFirst) {
    RenderScaleController c = automatic();
    for (size_t i = 0; i < RenderScaleController::kWindow; ++i)
        c.frameDone(i == 3 ? kBudget * 20 : kBudget * 0.8);
    EXPECT_FLOAT_EQ(c.scale(), 1.0f) << "the median decides";

    for (size_t i = 0; i < RenderScaleController::kWindow; ++i)
        c.frameDone(kBudget * 2);
    const float lowered = c.scale();
    ASSERT_LT(lowered, 1.0f);
    // The frames right after a change still show the old size; they are not judged.
    for (size_t i = 0; i < RenderScaleController::kSettle; ++i)
        c.frameDone(kBudget * 0.1);
    for (size_t i = 0; i + 1 < RenderScaleController::kWindow; ++i)
        c.frameDone(kBudget * 2);
    EXPECT_FLOAT_EQ(c.scale(), lowered);
}

}  // namespace
