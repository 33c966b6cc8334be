/*
 * Holds the slot table and the range check that the header's subscribe, unsubscribe and publish
 * templates go through before they touch a slot.
 */
#include "services/MessageManager.h"

#include "platform/core/Log.h"

namespace gs {

MessageManager& MessageManager::instance() {
    static MessageManager bus;
    return bus;
}

// MAX is 3, so indexes 0 to 2 get a slot, each null until its first listener.
MessageManager::MessageManager() : _msgMap(static_cast<size_t>(Event::MAX)) {}

void MessageManager::Dispose() {
    // With the size at zero, slotOf refuses each index.
    _msgMap.clear();
}

std::shared_ptr<const MessageManager::SlotBase>* MessageManager::slotOf(Event signal) {
    auto index = static_cast<size_t>(signal);
    if (static_cast<int>(signal) < 0 || index >= _msgMap.size()) {
        log::error("message bus has no slot for event {}", static_cast<int>(signal));
        return nullptr;
    }
    return &_msgMap[index];
}

void MessageManager::reportMismatch(const char* operation, Event signal) {
    log::error("message bus refused {} on event {}: its listeners have another signature",
               operation, static_cast<int>(signal));
}

void MessageManager::reportListenerFailure(Event signal, const char* what) {
    log::error("message bus listener failed on event {}: {}", static_cast<int>(signal), what);
}

}  // namespace gs
