/*
 * Sends the lines of two named loggers, one for each source, through one shared distributing sink
 * to the console, the log file and whatever sinks were added. The console sink filters by source
 * and level; the file sink can hold lines in memory until its file opens. A Capture is one more
 * sink on the same distributor, attached for the object's lifetime. The distributor, loggers and
 * file sink are function-local statics, created on first use.
 */
#include "platform/core/Log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace gs::log {

namespace {

// Built on first call, so a line logged during another file's static initialisation still finds a
// distributor.
std::shared_ptr<spdlog::sinks::dist_sink_mt>& distribution() {
    static auto dist = std::make_shared<spdlog::sinks::dist_sink_mt>();
    return dist;
}

std::atomic<bool> verboseConsole{false};

// GUNSIGHT_LOG, read once: the console level it names, if it names one.
const std::optional<spdlog::level::level_enum>& consoleLevelFromEnvironment() {
    static const std::optional<spdlog::level::level_enum> level =
        []() -> std::optional<spdlog::level::level_enum> {
        const char* env = std::getenv("GUNSIGHT_LOG");
        if (!env || !*env)
            return std::nullopt;
        // spdlog returns off for a name it does not know, so such a value silences the console
        // except for critical lines.
        return spdlog::level::from_str(env);
    }();
    return level;
}

// The match is on the logger's name, so the "game" here must stay the same as the one given to
// makeLogger, or game lines count as the engine's.
Source sourceOf(const spdlog::details::log_msg& msg) {
    return msg.logger_name == "game" ? Source::Game : Source::Engine;
}

// The terminal: only the lines shownOnConsole lets through.
class ConsoleSink final : public spdlog::sinks::sink {
public:
    ConsoleSink() : out(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {
        out->set_pattern("[%l] %v");
    }
    void log(const spdlog::details::log_msg& msg) override {
        // The raw level is tested first because fromSpdlog folds critical into Error; this way
        // critical lines print even when the console level is off.
        if (msg.level == spdlog::level::critical ||
            shownOnConsole(sourceOf(msg), fromSpdlog(msg.level)))
            out->log(msg);
    }
    void flush() override { out->flush(); }
    // The distributor passes pattern and formatter changes on to its sinks; ignoring them keeps
    // the console's short format.
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

private:
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> out;
};

// The log file, with the lines said before it opened.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    FileSink() : stamp("[%Y-%m-%d %H:%M:%S.%e] [%l] %v") {}

    bool open(const std::string& path) {
        // Holding the sink's mutex throughout puts the held lines in the file ahead of any line
        // another thread logs meanwhile.
        std::lock_guard lock(mutex_);
        name = path;
        file.open(path, std::ios::trunc);
        if (!file)
            return false;
        for (const auto& line : held)
            file << line;
        held.clear();
        file.flush();
        // Also false when writing the held lines failed, not just when the file would not open.
        return bool(file);
    }
    std::string path() {
        std::lock_guard lock(mutex_);
        return file.is_open() ? name : std::string();
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding = true;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Before hold() is called and with no file open, lines are dropped.
        if (!file.is_open() && !holding)
            return;
        spdlog::memory_buf_t text;
        stamp.format(msg, text);
        if (file.is_open()) {
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Warnings and errors go to disk at once, so they survive a crash; lower levels may
            // wait in the stream's buffer.
            if (msg.level >= spdlog::level::warn)
                file.flush();
        } else if (held.size() < kHeldLines) {
            // The earliest 1000 lines are kept and later ones dropped, which bounds memory if no
            // file is ever opened.
            held.emplace_back(text.data(), text.size());
        }
    }
    void flush_() override {
        if (file.is_open())
            file.flush();
    }

private:
    static constexpr size_t kHeldLines = 1000;
    spdlog::pattern_formatter stamp;
    std::string name;
    std::ofstream file;
    std::vector<std::string> held;
    bool holding = false;
};

// Null while no log file is wanted; holdForFile creates the sink, and closeFile or a failed
// openFile resets it.
std::shared_ptr<FileSink>& fileSink() {
    static std::shared_ptr<FileSink> sink;
    return sink;
}

std::shared_ptr<spdlog::logger> makeLogger(const char* name) {
    auto l = std::make_shared<spdlog::logger>(name, distribution());
    // A spdlog logger starts at info, which would discard debug lines before any sink saw them.
    l->set_level(spdlog::level::debug);
    l->flush_on(spdlog::level::warn);
    return l;
}

}  // namespace

spdlog::logger& logger(Source source) {
    // The static's initialiser runs once even with several threads calling, so the console is
    // attached a single time.
    static const bool consoleAdded = [] {
        distribution()->add_sink(std::make_shared<ConsoleSink>());
        return true;
    }();
    (void)consoleAdded;
    static std::shared_ptr<spdlog::logger> engine = makeLogger("engine");
    static std::shared_ptr<spdlog::logger> game = makeLogger("game");
    return source == Source::Game ? *game : *engine;
}

void addSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    // Called for its side effect: the console sink is attached before the new one.
    logger();
    distribution()->add_sink(std::move(sink));
}

void removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    distribution()->remove_sink(sink);
}

void setVerbose(bool verbose) {
    verboseConsole = verbose;
}

// Verbose wins over the environment, and the environment over the default. With GUNSIGHT_LOG=info,
// Info (1) >= Info (1) shows and Debug (0) does not, so Level's enumerators must stay in order of
// severity.
bool shownOnConsole(Source source, Level level) {
    if (verboseConsole)
        return true;
    if (const auto& named = consoleLevelFromEnvironment()) {
        if (*named == spdlog::level::off)
            return false;
        return static_cast<int>(level) >= static_cast<int>(fromSpdlog(*named));
    }
    return source == Source::Engine && (level == Level::Warn || level == Level::Error);
}

void holdForFile() {
    // Repeated calls reuse the sink, so lines are not written twice.
    if (!fileSink()) {
        fileSink() = std::make_shared<FileSink>();
        addSink(fileSink());
    }
    fileSink()->hold();
}

bool openFile(const std::string& path) {
    holdForFile();
    if (fileSink()->open(path))
        return true;
    // The sink is detached before the warning, which therefore goes to the remaining sinks and not
    // into a buffer about to be discarded.
    removeSink(fileSink());
    fileSink().reset();
    warn("log: cannot write {}; this run keeps no log file", path);
    return false;
}

std::string filePath() {
    return fileSink() ? fileSink()->path() : std::string();
}

void closeFile() {
    if (!fileSink())
        return;
    fileSink()->flush();
    removeSink(fileSink());
    fileSink().reset();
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
        // Covers err, critical and off.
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

class Capture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Line> captured;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is copied because the message only views text that belongs to the logging
        // call.
        captured.push_back(
            {fromSpdlog(msg.level), std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

    // Lets Capture lock the protected mutex_ that base_sink holds while sink_it_ runs.
    friend class Capture;
};

Capture::Capture() : sink(std::make_shared<Sink>()) {
    addSink(sink);
}
Capture::~Capture() {
    // The distributor shares ownership of the sink, so without this it would go on collecting
    // after the Capture is gone.
    removeSink(sink);
}

// Returns a copy made under the lock, so the caller can walk it while other threads log.
std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard lock(sink->mutex_);
    return sink->captured;
}

bool Capture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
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
