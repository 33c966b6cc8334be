/*
 * Turns a pointer position on the track into a whole sensitivity value and draws that value back.
 * Press and drag both go through pointAt to setValue, which stores; onStart only shows what is
 * stored. pointAt and show map in opposite directions between kMin to kMax and a share of 0 to 1.
 */
#include "levels/SteeringSlider.h"

#include "levels/LevelNumberText.h"
#include "platform/core/GameObject.h"
#include "services/PrefManager.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

constexpr int kMin = PrefManager::steerSensitivityMin;
constexpr int kMax = PrefManager::steerSensitivityMax;

}  // namespace

void SteeringSlider::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("fill", fill);
    v.field("handle", handle);
    v.field("value", value);
}

void SteeringSlider::onStart() {
    show(PrefManager::getSteerSensitivity());
}

void SteeringSlider::onPointerDown(const PointerEventData& e) {
    pointAt(e.position);
}

void SteeringSlider::onDrag(const PointerEventData& e) {
    pointAt(e.position);
}

void SteeringSlider::setValue(int degreesPerInch) {
    PrefManager::setSteerSensitivity(degreesPerInch);
    // Read back instead of reusing the argument, so the display follows the stored value.
    show(PrefManager::getSteerSensitivity());
}

void SteeringSlider::pointAt(Vec2 screen) {
    auto* track = gameObject().getComponent<RectTransform>();
    if (!track)
        return;
    const Rect r = track->screenRect();
    if (r.width <= 0)
        return;
    // A drag may leave the track, so the share is clamped: with x 100 and width 200, a pointer at
    // 150 gives 0.25, one at 350 gives 1.
    const float along = std::clamp((screen.x - r.x) / r.width, 0.0f, 1.0f);
    setValue(kMin + static_cast<int>(std::lround(along * (kMax - kMin))));
}

void SteeringSlider::show(int degreesPerInch) {
    const float along = static_cast<float>(degreesPerInch - kMin) / (kMax - kMin);
    if (Image* image = fill.get())
        image->setFillAmount(along);
    auto* track = gameObject().getComponent<RectTransform>();
    if (RectTransform* knob = handle.get(); knob && track) {
        // The offset counts from the middle: share 0.25 on a width of 200 puts the handle at -50.
        const float width = track->rect().width;
        const Vec3 at = knob->transform().localPosition();
        knob->transform().setLocalPosition({(along - 0.5f) * width, at.y, at.z});
    }
    if (LevelNumberText* text = value.get())
        text->setNumber(degreesPerInch);
}

}  // namespace gs
