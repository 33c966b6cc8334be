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

// Feeds frames whose time follows the scale they are drawn at, as the real ones do.
template <class Cost>
void feedDrawn(RenderScaleController& c, Cost cost, int windows) {
    const int frames =
        windows * static_cast<int>(RenderScaleController::kWindow + RenderScaleController::kSettle);
    for (int i = 0; i < frames; ++i)
        c.frameDone(cost(c.scale()));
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

    // Pixel work ten times the budget: every step down pays, down to the floor, which holds.
    feedDrawn(
        c, [](float s) { return kBudget * 10 * s * s; }, 10);
    EXPECT_FLOAT_EQ(c.scale(), 0.5f) << "the floor holds however slow the frames";
}

TEST(RenderScaleController, AStepDownKeepsOnlyWhereItMakesTheFramesFaster) {
    // Frame time at a scale: the scene's pixel work, plus a copy up to the window below full
    // size. A phone's GPU copies for next to nothing; a software rasteriser pays for the
    // copy about what a smaller scene saves.
    struct Case {
        const char* what;
        double fixed, pixels, copy;
        bool lowered;
    } cases[] = {
        {"cheap copy", 0.001, kBudget * 1.5, 0.0005, true},
        {"copy as dear as the pixels saved", 0.001, kBudget * 1.2, kBudget * 0.5, false},
        {"frames that do not follow the scale", kBudget * 2, 0, 0, false},
    };
    for (const Case& k : cases) {
        const auto cost = [&](float s) {
            return k.fixed + k.pixels * s * s + (s < 1 ? k.copy : 0);
        };
        RenderScaleController c = automatic();
        feedDrawn(c, cost, 30);
        if (k.lowered) {
            EXPECT_LT(c.scale(), 1.0f) << k.what;
            EXPECT_LE(cost(c.scale()), kBudget) << k.what;
        } else {
            EXPECT_FLOAT_EQ(c.scale(), 1.0f) << k.what << ": a smaller scene did not pay";
        }
    }

    // Once the work grows clearly past what it was when a step did not pay, stepping down is
    // tried again, and kept where it pays now.
    RenderScaleController c = automatic();
    feedDrawn(
        c, [](float s) { return kBudget * 1.2 * s * s + (s < 1 ? kBudget * 0.5 : 0); }, 10);
    ASSERT_FLOAT_EQ(c.scale(), 1.0f);
    const auto heavier = [](float s) { return kBudget * 3 * s * s + (s < 1 ? kBudget * 0.1 : 0); };
    feedDrawn(c, heavier, 20);
    EXPECT_LT(c.scale(), 0.9f);
    EXPECT_LT(heavier(c.scale()), heavier(1));
}

TEST(RenderScaleController, AScaleStillMissingTheTargetTriesFullSizeOnceAndKeepsWhatIsFaster) {
    // A target no scale can meet (an uncapped run), and a busy first window at full size that
    // makes the step to the floor look as if it paid.
    struct Case {
        const char* what;
        double pixels, copy;
        float settled;
    } cases[] = {
        {"a copy as dear as the pixels saved", kBudget * 3, kBudget * 2.4, 1.0f},
        {"pixel work that a smaller scene really saves", kBudget * 10, kBudget * 0.05, 0.5f},
    };
    for (const Case& k : cases) {
        const auto cost = [&](float s) { return k.pixels * s * s + (s < 1 ? k.copy : 0); };
        RenderScaleController c = automatic();
        for (size_t i = 0; i < RenderScaleController::kWindow; ++i)
            c.frameDone(kBudget * 12);
        ASSERT_FLOAT_EQ(c.scale(), 0.5f) << k.what;
        feedDrawn(c, cost, 3);
        EXPECT_FLOAT_EQ(c.scale(), k.settled) << k.what;
        // And it holds there rather than swinging between the two.
        for (int w = 0; w < 10; ++w) {
            feedDrawn(c, cost, 1);
            EXPECT_FLOAT_EQ(c.scale(), k.settled) << k.what << ", window " << w;
        }
    }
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
