/*
 * Runs the data-bound calls of a trigger when a pointer event arrives: the handlers in the header
 * pass their type to run, which invokes the matching entries with this object as the fallback
 * target.
 */
#include "platform/ui/EventTrigger.h"

#include <array>

namespace gs {

std::span<const EnumName> enumNames(EventTrigger::EventType) {
    using E = EventTrigger::EventType;
    // Static, because the returned span only points at the table.
    static constexpr std::array<EnumName, 4> names{{
        {"PointerDown", static_cast<int>(E::PointerDown)},
        {"PointerUp", static_cast<int>(E::PointerUp)},
        {"PointerClick", static_cast<int>(E::PointerClick)},
        {"Drag", static_cast<int>(E::Drag)},
    }};
    return names;
}

void EventTrigger::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("triggers", triggers);
}

void EventTrigger::run(EventType type) {
    // Copied: a call may edit the list (or destroy this object's components).
    const std::vector<Entry> entries = triggers;
    for (const Entry& e : entries)
        if (e.event == type)
            e.call.invoke(gameObject());
}

}  // namespace gs
