#include "platform/app/TraceRecorder.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"

#include <spdlog/sinks/base_sink.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <mutex>

namespace gs {

namespace {

class TraceLogSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        trace::record("log", {{"level", log::levelName(log::fromSpdlog(msg.level))},
                              {"text", std::string(msg.payload.begin(), msg.payload.end())}});
    }
    void flush_() override {}
};

// Whether `path` names the file behind one of the process's own standard streams (as
// /dev/stdout, /dev/fd/2 or the redirected file itself do).
bool isStream(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

TraceRecorder::TraceRecorder(const std::string& name) : path(name) {
    // Opening the standard output's file by name would truncate what the shell sent there,
    // and with it whatever was printed before the trace began: the trace joins the stream.
    if (path == "-" || isStream(path, STDOUT_FILENO))
        out = &std::cout;
    else if (isStream(path, STDERR_FILENO))
        out = &std::cerr;
    else
        file.open(path, std::ios::trunc);
    if (!*out) {
        log::error("cannot write trace file {}", path);
        return;
    }
    trace::setRecorder([this](std::string_view ev, nlohmann::json fields) { write(ev, fields); });
    logSink = std::make_shared<TraceLogSink>();
    log::addSink(logSink);
}

TraceRecorder::~TraceRecorder() {
    if (logSink)
        log::removeSink(logSink);
    trace::clearRecorder();
}

void TraceRecorder::write(std::string_view event, const nlohmann::json& fields) {
    // A log line raised while a line is being written would recurse; it is dropped instead.
    if (writing || closed || !*out)
        return;
    writing = true;
    // Lines raised while no engine runs (start-up, teardown) stand at the start of the clock.
    const Clock* c = findService<Clock>();
    nlohmann::json line = {{"t", c ? c->time() : 0.0},
                           {"rt", c ? c->realtimeSinceStartup() : 0.0},
                           {"f", c ? c->frameCount() : int64_t{0}},
                           {"ev", event}};
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    *out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    writing = false;
}

bool TraceRecorder::end(const nlohmann::json& prefs, const std::string& reason) {
    nlohmann::json fields{{"prefs", prefs}};
    if (!reason.empty())
        fields["reason"] = reason;
    write("end", fields);
    out->flush();
    // `end` is the last line: the teardown that follows is not part of the run.
    closed = true;
    if (*out)
        return true;
    log::error("cannot write trace file {}: the trace is incomplete", path);
    return false;
}

}  // namespace gs
