/*
 * Turns a pointer click, or a direct call to `press`, into the calls bound in data and then the
 * code listeners.
 */
#include "platform/ui/Button.h"

namespace gs {

void Button::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("interactable", interactable);
    v.field("onClick", clickCalls);
}

void Button::onPointerClick(const PointerEventData&) {
    press();
}

void Button::press() {
    // Checked once per press: a bound call that switches the button off does not stop the calls
    // after it.
    if (!interactable || !isActiveAndEnabled())
        return;
    for (const MethodCall& call : clickCalls)
        call.invoke(gameObject());
    onClick.invoke();
}

}  // namespace gs
