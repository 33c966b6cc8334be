#pragma once

// For game-level fixtures: collects the run's trace events, each stamped with its event name
// ("ev") and the game time ("t"), and finds them by kind.

#include "platform/core/Trace.h"
#include "platform/time/Time.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace gs::test {

class RecordsTrace {
protected:
    void startRecordingTrace() {
        events.clear();
        trace::setRecorder([this](std::string_view ev, nlohmann::json f) {
            f["ev"] = ev;
            const Clock* clock = findService<Clock>();
            f["t"] = clock ? clock->time() : 0.0;
            events.push_back(std::move(f));
        });
    }
    static void stopRecordingTrace() { trace::clearRecorder(); }

    // The trace events of one kind, in order.
    std::vector<nlohmann::json> eventsOf(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["ev"] == kind)
                out.push_back(e);
        return out;
    }
    std::vector<nlohmann::json> spawnsOf(std::string_view templatePath) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : eventsOf("spawn"))
            if (e["template"] == templatePath)
                out.push_back(e);
        return out;
    }
    size_t soundCount(std::string_view clip) const {
        size_t n = 0;
        for (const auto& e : eventsOf("sound"))
            n += e["clip"] == clip;
        return n;
    }

    std::vector<nlohmann::json> events;
};

}  // namespace gs::test
