#pragma once

// Writes the run trace: one JSON object a line with the clock fields t (game time), rt (real
// time) and f (frame) ahead of what the event carries. Log lines join the trace as `log`.

#include <nlohmann/json.hpp>

#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace spdlog::sinks {
class sink;
}

namespace gs {

class TraceRecorder {
public:
    // Opens the file; `ok()` tells whether it could. "-", "/dev/stdout" and the file the
    // standard output is redirected to write to that stream as it is, so a redirection of the
    // whole run keeps everything written before the trace began.
    explicit TraceRecorder(const std::string& path);
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    bool ok() const { return out->good(); }
    void write(std::string_view event, const nlohmann::json& fields);
    // The last line: the persisted settings as they stand at the end of the run, and what
    // ended it when that was not the run reaching its end (a signal: "SIGTERM"). False, with
    // an error line, when any of the trace did not reach the file (a full disk, say).
    bool end(const nlohmann::json& prefs, const std::string& reason = "");

private:
    std::string path;
    std::ofstream file;
    std::ostream* out = &file;
    std::shared_ptr<spdlog::sinks::sink> logSink;
    bool writing = false;
    bool closed = false;
};

}  // namespace gs
