/*
 * Works out how many pixels one layout unit takes for a given safe area. The fixed mode is
 * answered first; the others turn the reference if needed, take the ratio of screen to reference
 * along each side and let the mode pick or blend the two. Each way out gives a finite factor of at
 * least kLeast, so callers can divide by it.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

std::span<const EnumName> enumNames(CanvasScaler::Mode) {
    using M = CanvasScaler::Mode;
    static constexpr std::array<EnumName, 4> names{{
        {"ConstantPixelSize", static_cast<int>(M::ConstantPixelSize)},
        {"MatchWidthOrHeight", static_cast<int>(M::MatchWidthOrHeight)},
        {"Expand", static_cast<int>(M::Expand)},
        {"Shrink", static_cast<int>(M::Shrink)},
    }};
    return names;
}

void CanvasScaler::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("mode", mode);
    v.field("referenceResolution", referenceResolution);
    v.field("match", match);
    v.field("turnWithScreen", turnWithScreen);
    v.field("scaleFactor", scaleFactor);
}

float CanvasScaler::scaleFor(Vec2 safe) const {
    // Nothing of a layout may vanish or turn inside out, whatever the data says.
    constexpr float kLeast = 1e-3f;
    if (mode == Mode::ConstantPixelSize)
        return std::isfinite(scaleFactor) ? std::max(scaleFactor, kLeast) : 1.0f;
    Vec2 reference = referenceResolution;
    // A 1280x720 reference on a 720x1280 screen becomes 720x1280 and gives 1; unturned, Expand
    // would give 0.5625. A square on either part has no orientation, so nothing turns.
    if (turnWithScreen && (reference.x > reference.y) != (safe.x > safe.y) &&
        reference.x != reference.y && safe.x != safe.y)
        reference = {reference.y, reference.x};
    // Written as negated comparisons so that NaN fails them too.
    if (!(reference.x > 0) || !(reference.y > 0) || !(safe.x > 0) || !(safe.y > 0))
        return 1;
    const float across = safe.x / reference.x, up = safe.y / reference.y;
    float k = 1;
    switch (mode) {
        case Mode::MatchWidthOrHeight: {
            const float t = std::clamp(match, 0.0f, 1.0f);
            // Ratios of 2 and 0.5 have logarithms 1 and -1, so a match of 0.5 gives 1, where a
            // plain average would give 1.25.
            k = std::exp2(std::log2(across) * (1 - t) + std::log2(up) * t);
            break;
        }
        case Mode::Expand:
            k = std::min(across, up);
            break;
        case Mode::Shrink:
            k = std::max(across, up);
            break;
        case Mode::ConstantPixelSize:
            break;
    }
    return std::isfinite(k) ? std::max(k, kLeast) : 1.0f;
}

}  // namespace gs
