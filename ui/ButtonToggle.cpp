/*
 * Flips isOn on a click, updates the sprite and then calls onToggle, so an override already sees
 * the new state.
 */
#include "ui/ButtonToggle.h"

#include "platform/core/GameObject.h"

namespace gs {

void ButtonToggle::fields(FieldVisitor& v) {
    ButtonBase::fields(v);
    v.field("on", on);
    v.field("off", off);
    v.field("isOn", isOn);
}

// Does not call onToggle, so a subclass can load a stored value without writing it back.
void ButtonToggle::IsOn(bool value) {
    isOn = value;
    UpdateButtons();
}

void ButtonToggle::onStart() {
    ButtonBase::onStart();
    img = gameObject().getComponent<Image>();
}

void ButtonToggle::OnClick() {
    IsOn(!isOn);
    onToggle();
}

void ButtonToggle::Toggle() {
    OnClick();
}

void ButtonToggle::UpdateButtons() {
    if (Image* image = img.get())
        image->setSprite(isOn ? on : off);
}

}  // namespace gs
