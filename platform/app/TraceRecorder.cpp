#include "platform/app/TraceRecorder.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"

#include <spdlog/sinks/base_sink.h>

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

}  // namespace

TraceRecorder::TraceRecorder(const std::string& path) {
    if (path == "-")
        out = &std::cout;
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
    const Clock& c = Clock::current();
    nlohmann::json line = {
        {"t", c.time()}, {"rt", c.realtimeSinceStartup()}, {"f", c.frameCount()}, {"ev", event}};
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    *out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    writing = false;
}

void TraceRecorder::end(const nlohmann::json& prefs) {
    write("end", {{"prefs", prefs}});
    out->flush();
    // `end` is the last line: the teardown that follows is not part of the run.
    closed = true;
}

}  // namespace gs
