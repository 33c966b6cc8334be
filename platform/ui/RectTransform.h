#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace gs {

class Canvas;

// The rectangle of a UI object, laid out in its parent's rectangle in screen pixels. The
// anchors are points of the parent's rectangle in normalised coordinates (0 lower-left, 1
// upper-right); apart they stretch the object with its parent. The object's rectangle is
// the anchor area grown by `sizeDelta`, placed so that its pivot sits at the anchored
// position: the x and y of the transform's local position, measured from the pivot's point
// of the anchor area. The transform's rotation and scale turn and scale the object about its
// pivot. A root canvas's rectangle is the screen, in the units of its canvas scaler.
//
// With `keepInSafeArea` the anchors are points of the part of the parent's rectangle that
// lies in the screen's safe area instead of the whole of it: a button anchored to the top
// right corner stays clear of a notch there, a panel centred on the screen is centred in what
// the insets leave, while a backdrop beside it still covers the whole screen.
class RectTransform : public Component {
    GS_COMPONENT(RectTransform)
public:
    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    void fields(FieldVisitor& v) override;

    Vec2 anchorMin = {0.5f, 0.5f};
    Vec2 anchorMax = {0.5f, 0.5f};
    Vec2 pivot = {0.5f, 0.5f};
    Vec2 sizeDelta = {100, 100};
    bool keepInSafeArea = false;

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    // The lower-left corner relative to the lower-left anchor, and the upper-right corner
    // relative to the upper-right anchor. Setting one keeps the other corner in place.
    Vec2 offsetMin() const { return anchoredPosition() - scale(sizeDelta, pivot); }
    Vec2 offsetMax() const { return anchoredPosition() + scale(sizeDelta, Vec2{1, 1} - pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // The rectangle in the object's own space, whose origin is the pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // The parent's rectangle in the parent's own space (the screen for a root).
    Rect parentRect() const;
    // Own space to screen pixels: the parents' layout, positions, rotations and scales.
    Mat4 localToScreen() const { return placement().toScreen; }
    // Corners on the screen: lower-left, upper-left, upper-right, lower-right.
    void screenCorners(Vec2 out[4]) const;
    Rect screenRect() const;
    // Where the pivot shows on the screen, and the move that puts it at a screen point
    // whatever the parents' layout (screen markers that follow objects use it). A parent
    // scaled to nothing leaves the object where it is.
    Vec2 screenPosition() const;
    void setScreenPosition(Vec2 p);
    // Whether the point lies on the rectangle as it shows on the screen, turned and scaled;
    // a rectangle scaled to nothing contains no point.
    bool containsScreenPoint(Vec2 p) const;

    // The rectangle transform of the parent object, if it has one.
    RectTransform* parentRectTransform() const;

private:
    struct Placement {
        Rect rect;
        Mat4 toScreen;
    };
    // The rectangle and its placement on the screen, in one walk up the parents.
    Placement placement() const;
    // The parent's placement, its rectangle cut to the safe area for an object kept in it,
    // and the point of the parent's space where the pivot sits at anchored position zero.
    Placement parentPlacement(Vec2& reference) const;
    // A root canvas's: the screen in its scaler's units.
    Placement rootPlacement(const Canvas& canvas) const;
    static Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

}  // namespace gs
