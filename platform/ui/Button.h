#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/MethodCall.h"
#include "platform/ui/PointerEvents.h"

#include <vector>

namespace gs {

// A clickable UI object (it needs a raycast target graphic on itself or below it to be hit).
// A click runs the calls bound in data ("onClick": [{"target": ..., "method": ...}]), then
// the listeners added by code, while the button is interactable and enabled.
class Button : public Behaviour, public PointerClickHandler {
    GS_COMPONENT(Button)
public:
    Button() = default;
    Button(const Button&) = default;

    void fields(FieldVisitor& v) override;
    void onPointerClick(const PointerEventData& e) override;

    // What a click does, for code that clicks the button itself.
    void press();

    bool interactable = true;
    Event<> onClick;

private:
    std::vector<MethodCall> clickCalls;
};

}  // namespace gs
