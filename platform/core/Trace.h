#pragma once

// The run trace: one JSON object per event. Engine facilities report what happened here; the
// host's recorder (installed by `gunsight sim --trace`) adds the clock fields and writes lines.
// Game code never records trace events itself.

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace gs::trace {

using Recorder = std::function<void(std::string_view event, nlohmann::json fields)>;

void setRecorder(Recorder recorder);
void clearRecorder();
bool enabled();
void record(std::string_view event, nlohmann::json fields);

}  // namespace gs::trace
