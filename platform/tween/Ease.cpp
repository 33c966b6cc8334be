/*
 * Turns linear progress into eased progress with closed-form curves, clamping the input first so
 * that values outside 0 to 1 land on an endpoint.
 */
#include "platform/tween/Ease.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace gs {

float evaluateEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The Out curves are the In curves mirrored through `u`: OutQuad at t = 0.25 has u = 0.75 and
    // gives 1 - 0.5625 = 0.4375.
    const float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            // The halves meet at t = 0.5, where both formulas give 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        case Ease::InSine:
            return 1 - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * kPi));
    }
    return t;
}

}  // namespace gs
