/*
 * Sends log messages through one spdlog logger to a distributing sink, which passes them on to the
 * console and to sinks added at run time. Logger and distributor are built on first use. A Capture
 * is such a sink for as long as it lives, storing lines that can be searched.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdlib>

namespace gs::log {

namespace {

std::shared_ptr<spdlog::sinks::dist_sink_mt>& distribution() {
    static auto dist = std::make_shared<spdlog::sinks::dist_sink_mt>();
    return dist;
}

}  // namespace

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        // GUNSIGHT_LOG=debug|info|warn|error|off sets what reaches the console; the other
        // sinks (trace, test captures) always see everything.
        const char* env = std::getenv("GUNSIGHT_LOG");
        // The threshold sits on the console sink alone; the logger itself lets debug and above
        // through to the other sinks.
        console->set_level(env ? spdlog::level::from_str(env) : spdlog::level::info);
        distribution()->add_sink(console);
        auto l = std::make_shared<spdlog::logger>("gunsight", distribution());
        l->set_level(spdlog::level::debug);
        // The distributor hands the pattern to the sinks it holds at this moment, so the console
        // has to be added before this call.
        l->set_pattern("[%l] %v");
        l->flush_on(spdlog::level::warn);
        return l;
    }();
    return *instance;
}

void addSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    // Forces the logger's setup first; otherwise its later set_pattern would also replace the new
    // sink's own format.
    logger();
    distribution()->add_sink(std::move(sink));
}

void removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    distribution()->remove_sink(sink);
}

Level fromSpdlog(spdlog::level::level_enum l) {
    switch (l) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            return Level::Debug;
        case spdlog::level::info:
            return Level::Info;
        case spdlog::level::warn:
            return Level::Warn;
        default:
            return Level::Error;
    }
}

const char* levelName(Level l) {
    switch (l) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warn";
        case Level::Error:
            return "error";
    }
    return "error";
}

// The base sink holds mutex_ while it calls sink_it_, so the friend Capture locks the same mutex
// to read or clear the lines.
class Capture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Line> captured;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        captured.push_back(
            {fromSpdlog(msg.level), std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

    friend class Capture;
};

Capture::Capture() : sink(std::make_shared<Sink>()) {
    addSink(sink);
}
Capture::~Capture() {
    // The distributor shares ownership of the sink, so without this it would go on collecting
    // lines.
    removeSink(sink);
}

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard lock(sink->mutex_);
    return sink->captured;
}

bool Capture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

// Counts matching lines, not occurrences: a line with the fragment twice adds one.
size_t Capture::count(std::string_view fragment) const {
    std::lock_guard lock(sink->mutex_);
    size_t n = 0;
    for (const auto& l : sink->captured)
        if (l.text.find(fragment) != std::string::npos)
            ++n;
    return n;
}

void Capture::clear() {
    std::lock_guard lock(sink->mutex_);
    sink->captured.clear();
}

}  // namespace gs::log
