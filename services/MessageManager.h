#pragma once

// The process-wide bus that carries setting changes from the settings accessors to whoever
// follows them. Listeners run synchronously inside the publish call, on the publisher's thread
// (the main thread; the bus has no locking).
//
// Nothing here throws at the caller. Every failure comes back as a Status (or an empty result
// from PublishRet) and leaves one fixed error line in the log: an event without a slot, a
// listener whose signature differs from the slot's, and a listener that throws, which also
// stops the remaining listeners of that publish.

#include "services/BusListener.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace gs {

class MessageManager {
public:
    enum class Event : int {
        COIN_UPDATE = 0,
        MUSIC_STATUS_CHANGE = 1,
        SOUND_STATUS_CHANGE = 2,
        MAX = 3
    };

    enum class Status {
        Ok,
        NoSlot,             // an event at or above MAX, or any call after Dispose
        SignatureMismatch,  // the slot holds listeners of another signature
        ListenerFailed,     // a listener threw; the listeners after it were not called
    };

    template <class... T>
    using funsig = BusListener<void(T...)>;
    template <class R, class... T>
    using funsigret = BusListener<R(T...)>;

    // The game's bus, made on first use and never replaced.
    static MessageManager& instance();

    MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // The argument-less overloads take braces or a plain function:
    // Subscribe(Event::MUSIC_STATUS_CHANGE, {*this, &SoundManager::onMusicStatusChanged}).
    Status Subscribe(Event signal, const funsig<>& listener) {
        return Subscribe<void()>(signal, listener);
    }
    template <class Sig>
    Status Subscribe(Event signal, const BusListener<Sig>& listener) {
        if (!listener)
            return Status::Ok;
        std::shared_ptr<const SlotBase>* slot = slotOf(signal);
        if (!slot)
            return Status::NoSlot;
        auto next = std::make_shared<Slot<Sig>>();
        if (*slot) {
            auto* current = dynamic_cast<const Slot<Sig>*>(slot->get());
            if (!current) {
                reportMismatch("subscribe", signal);
                return Status::SignatureMismatch;
            }
            next->listeners = current->listeners;
            std::erase_if(next->listeners, [](const BusListener<Sig>& l) { return !l.alive(); });
        }
        next->listeners.push_back(listener);
        *slot = std::move(next);
        return Status::Ok;
    }

    // Removes every occurrence of the listener.
    Status Unsubscribe(Event signal, const funsig<>& listener) {
        return Unsubscribe<void()>(signal, listener);
    }
    template <class Sig>
    Status Unsubscribe(Event signal, const BusListener<Sig>& listener) {
        if (!listener)
            return Status::Ok;
        std::shared_ptr<const SlotBase>* slot = slotOf(signal);
        if (!slot)
            return Status::NoSlot;
        if (!*slot)
            return Status::Ok;
        auto* current = dynamic_cast<const Slot<Sig>*>(slot->get());
        if (!current) {
            reportMismatch("unsubscribe", signal);
            return Status::SignatureMismatch;
        }
        auto next = std::make_shared<Slot<Sig>>(*current);
        std::erase_if(next->listeners,
                      [&](const BusListener<Sig>& l) { return l == listener || !l.alive(); });
        if (next->listeners.empty())
            slot->reset();
        else
            *slot = std::move(next);
        return Status::Ok;
    }

    // The argument types name the listeners' signature exactly: Publish<int>(signal, 3).
    template <class... Args>
    Status Publish(Event signal, std::type_identity_t<Args>... args) {
        std::shared_ptr<const Slot<void(Args...)>> listeners;
        if (Status s = listenersOf(signal, listeners); s != Status::Ok || !listeners)
            return s;
        try {
            for (const funsig<Args...>& l : listeners->listeners)
                if (l.alive())
                    l(args...);
        } catch (const std::exception& e) {
            reportListenerFailure(signal, e.what());
            return Status::ListenerFailed;
        }
        return Status::Ok;
    }

    // The last listener's result; empty when the slot is empty or the publish failed.
    template <class R, class... Args>
    requires(!std::is_void_v<R>) std::optional<R> PublishRet(Event signal,
                                                             std::type_identity_t<Args>... args) {
        std::shared_ptr<const Slot<R(Args...)>> listeners;
        if (listenersOf(signal, listeners) != Status::Ok || !listeners)
            return std::nullopt;
        std::optional<R> result;
        try {
            for (const funsigret<R, Args...>& l : listeners->listeners)
                if (l.alive())
                    result = l(args...);
        } catch (const std::exception& e) {
            reportListenerFailure(signal, e.what());
            return std::nullopt;
        }
        return result;
    }

    // Teardown: every slot goes, and every later call reports NoSlot.
    void Dispose();

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    // Slots are never changed in place: a publish walks the slot it read, so listeners may
    // subscribe and unsubscribe while it runs and the change applies from the next publish.
    template <class Sig>
    struct Slot final : SlotBase {
        std::vector<BusListener<Sig>> listeners;
    };

    std::shared_ptr<const SlotBase>* slotOf(Event signal);

    template <class Sig>
    Status listenersOf(Event signal, std::shared_ptr<const Slot<Sig>>& out) {
        std::shared_ptr<const SlotBase>* slot = slotOf(signal);
        if (!slot)
            return Status::NoSlot;
        if (!*slot)
            return Status::Ok;
        out = std::dynamic_pointer_cast<const Slot<Sig>>(*slot);
        if (!out) {
            reportMismatch("publish", signal);
            return Status::SignatureMismatch;
        }
        return Status::Ok;
    }

    static void reportMismatch(const char* operation, Event signal);
    static void reportListenerFailure(Event signal, const char* what);

    std::vector<std::shared_ptr<const SlotBase>> _msgMap;
};

}  // namespace gs
