#pragma once

// Ease curves: progress in [0, 1] to eased progress, 0 at 0 and exactly 1 at 1.

namespace gs {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
};

float evaluateEase(Ease ease, float t);

}  // namespace gs
