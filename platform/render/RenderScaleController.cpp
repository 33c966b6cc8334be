#include "platform/render/RenderScaleController.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

// Lower when the median frame misses the budget; raise only with this much to spare, so the
// scale does not swing between two steps.
constexpr double kRaiseBelow = 0.7;
// Aim a little under the budget when stepping down.
constexpr double kAim = 0.9;
constexpr float kRaiseStep = 0.05f;
// A step down pays when the median frame after it is at least this much faster.
constexpr double kPaysBelow = 0.95;
// A scale where stepping down did not pay is tried again once its frames are this much slower.
constexpr double kRetryAbove = 1.25;
constexpr float kSmallestStep = 0.05f;

float clampScale(float s, float lo) {
    // The negated test also catches NaN, which std::clamp would let through.
    if (!(s > 0))
        return RenderScaleController::kMaxScale;
    return std::clamp(s, std::min(lo, RenderScaleController::kMaxScale),
                      RenderScaleController::kMaxScale);
}

}  // namespace

RenderScaleController::RenderScaleController(RenderScaleMode mode) {
    setMode(mode);
}

void RenderScaleController::setMode(RenderScaleMode mode) {
    mode.minScale = std::clamp(mode.minScale > 0 ? mode.minScale : 0.5f, 0.1f, kMaxScale);
    mode.targetFrameRate = std::max(mode.targetFrameRate, 1);
    current = mode;
    value = mode.automatic ? clampScale(mode.scale, mode.minScale) : clampScale(mode.scale, 0.1f);
    count = 0;
    settle = 0;
    steppedFrom = 0;
    probedFrom = 0;
    mayProbe = false;
    noGainBelow = 0;
}

void RenderScaleController::frameDone(double seconds) {
    if (!current.automatic || !(seconds >= 0))
        return;
    if (settle > 0) {
        --settle;
        return;
    }
    samples[count++] = seconds;
    if (count < kWindow)
        return;
    count = 0;
    std::nth_element(samples.begin(), samples.begin() + kWindow / 2, samples.end());
    const double median = samples[kWindow / 2];
    if (steppedFrom > 0) {
        const float from = steppedFrom;
        steppedFrom = 0;
        if (median > medianBefore * kPaysBelow) {
            noGainBelow = from;
            medianAtNoGain = medianBefore;
            change(from);
            return;
        }
        mayProbe = true;
    }
    if (probedFrom > 0) {
        const float from = probedFrom;
        probedFrom = 0;
        if (median > medianBefore / kPaysBelow) {
            change(from);
            return;
        }
        // Full size is no slower: the steps down did not pay after all.
        noGainBelow = value;
        medianAtNoGain = median;
    }
    if (noGainBelow > 0 && median > medianAtNoGain * kRetryAbove)
        noGainBelow = 0;
    const double budget = 1.0 / current.targetFrameRate;
    float next = value;
    if (median > budget) {
        const float aimed = value * static_cast<float>(std::sqrt(budget * kAim / median));
        next = std::max(std::min(aimed, value - kSmallestStep), noGainBelow);
    } else if (median < budget * kRaiseBelow) {
        next = value + kRaiseStep;
    }
    next = clampScale(next, current.minScale);
    if (next < value) {
        steppedFrom = value;
        medianBefore = median;
    } else if (median > budget && value < kMaxScale && mayProbe) {
        // Still missing the budget with no step down left. A step judged against a busy
        // moment (a level starting, a burst of effects) may have looked as if it paid; if full
        // size costs no more than this, drawing smaller only blurs the picture. Tried once for
        // each step down that paid.
        mayProbe = false;
        probedFrom = value;
        medianBefore = median;
        next = kMaxScale;
    }
    change(next);
}

void RenderScaleController::change(float next) {
    if (next != value) {
        value = next;
        settle = kSettle;
    }
}

}  // namespace gs
