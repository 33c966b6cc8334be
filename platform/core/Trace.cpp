/*
 * Keeps one process-wide recorder and passes events to it; while none is installed, record drops
 * them.
 */
#include "platform/core/Trace.h"

namespace gs::trace {

namespace {
Recorder& current() {
    static Recorder r;
    return r;
}
}  // namespace

void setRecorder(Recorder recorder) {
    current() = std::move(recorder);
}
void clearRecorder() {
    current() = nullptr;
}
// Lets callers skip building fields nobody will receive.
bool enabled() {
    return static_cast<bool>(current());
}

void record(std::string_view event, nlohmann::json fields) {
    if (current())
        current()(event, std::move(fields));
}

}  // namespace gs::trace
