#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/MethodCall.h"
#include "platform/ui/PointerEvents.h"

#include <span>
#include <vector>

namespace gs {

// Binds pointer events of its UI object to registered behaviour methods by name, in data:
//   {"type": "EventTrigger", "triggers": [
//      {"event": "PointerDown", "target": {"ref": 7}, "method": "PlayerPlane.onPointerDown"}]}
// Entries run in order; an event with no entry does nothing here, though the trigger still
// takes it from the objects above.
class EventTrigger : public Behaviour,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler {
    GS_COMPONENT(EventTrigger)
public:
    enum class EventType { PointerDown, PointerUp, PointerClick, Drag };

    struct Entry {
        EventType event = EventType::PointerClick;
        MethodCall call;
        void fields(FieldVisitor& v) {
            v.field("event", event);
            call.fields(v);
        }
    };

    EventTrigger() = default;
    EventTrigger(const EventTrigger&) = default;

    void fields(FieldVisitor& v) override;

    void onPointerDown(const PointerEventData&) override { run(EventType::PointerDown); }
    void onPointerUp(const PointerEventData&) override { run(EventType::PointerUp); }
    void onPointerClick(const PointerEventData&) override { run(EventType::PointerClick); }
    void onDrag(const PointerEventData&) override { run(EventType::Drag); }

    std::vector<Entry> triggers;

private:
    void run(EventType type);
};

std::span<const EnumName> enumNames(EventTrigger::EventType);

}  // namespace gs
