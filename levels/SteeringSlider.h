#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace gs {

class LevelNumberText;

// The steering sensitivity slider of the pause panel, on its track: a press or a drag along
// the track sets the degrees per inch, from the minimum at its left end to the maximum at its
// right, stores them and shows them on the fill, the handle and the value text.
class SteeringSlider final : public Behaviour, public PointerDownHandler, public DragHandler {
    GS_COMPONENT(SteeringSlider)
public:
    SteeringSlider() = default;
    SteeringSlider(const SteeringSlider&) = default;

    // The part of the track filled up to the value.
    Ref<Image> fill;
    // Moved along the track to the value.
    Ref<RectTransform> handle;
    // Shows the value through its localised format.
    Ref<LevelNumberText> value;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;

    // Sets, stores and shows a value (kept within the range).
    void setValue(int degreesPerInch);

private:
    void pointAt(Vec2 screen);
    void show(int degreesPerInch);
};

}  // namespace gs
