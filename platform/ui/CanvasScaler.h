#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <span>

namespace gs {

// How big a unit of a root canvas's layout is on the screen, so that one layout serves every
// screen: on the canvas's object, it scales the canvas and everything in it by one factor,
// and the canvas's rectangle becomes the screen in layout units. Texts are set at the size
// they show, so they stay sharp. The 3D view is not touched.
//
// The rules, measured against the screen's safe area (so a layout that fits the reference
// also fits inside a notch and a home indicator):
// - ConstantPixelSize: `scaleFactor` pixels a unit, whatever the screen;
// - MatchWidthOrHeight: the reference width fills the width (`match` 0), the reference height
//   fills the height (`match` 1), or a blend of the two in between, taken on a logarithmic
//   scale so that halving one side weighs as much as doubling the other;
// - Expand: the whole reference fits, the screen's spare length on one side growing the
//   canvas there;
// - Shrink: the reference covers the screen, cut on one side.
// With `turnWithScreen` the reference turns with the screen: a landscape reference stands up
// on a portrait screen, so one layout authored for 1280x720 serves 720x1280 as well.
class CanvasScaler : public Behaviour {
    GS_COMPONENT(CanvasScaler)
public:
    enum class Mode { ConstantPixelSize, MatchWidthOrHeight, Expand, Shrink };

    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler&) = default;

    void fields(FieldVisitor& v) override;

    Mode mode = Mode::Expand;
    Vec2 referenceResolution = {1280, 720};
    float match = 0;
    bool turnWithScreen = true;
    float scaleFactor = 1;

    // Pixels a layout unit for a safe area of `safe` pixels; always above zero.
    float scaleFor(Vec2 safe) const;
};

std::span<const EnumName> enumNames(CanvasScaler::Mode);

}  // namespace gs
