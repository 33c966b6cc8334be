#pragma once

// The game's log. Texts are fixed strings with {} placeholders; every line also reaches the
// trace recorder when one is installed, so scenario tests can read what the game said.

#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gs::log {

enum class Level { Debug, Info, Warn, Error };

// Who says a line: the engine layer (what it meets of the machine, its files, devices and the
// command line) or the game (its own developer diagnostics). Each library is built as one or
// the other (gs_library defines GUNSIGHT_LOG_GAME outside platform/).
enum class Source { Engine, Game };

// The process-wide loggers, one for each source, writing to the console and the sinks added
// below.
spdlog::logger& logger(Source source = Source::Engine);

void addSink(std::shared_ptr<spdlog::sinks::sink> sink);
void removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

// What reaches the console. By default only what a player can act on: the engine's warnings
// and errors. Verbose (--verbose, or GUNSIGHT_LOG=debug) shows every line of both sources;
// GUNSIGHT_LOG=info|warn|error|off shows both from that level on. The other sinks (the log
// file, the trace, test captures) always get every line.
void setVerbose(bool verbose);
bool shownOnConsole(Source source, Level level);

// The log file: every line, with its time. Lines logged before it opens are held (up to a
// limit) and written first, so a window's start-up is in it too. False, with a warning, when
// the file cannot be written; the run goes on without it.
void holdForFile();
bool openFile(const std::string& path);
void closeFile();
// The open log file's path; empty while none is open.
std::string filePath();

#ifdef GUNSIGHT_LOG_GAME
#define GUNSIGHT_LOG_FROM game
#else
#define GUNSIGHT_LOG_FROM engine
#endif
// A namespace of each source's own, so that the engine's and the game's copies of these
// templates are distinct functions.
inline namespace GUNSIGHT_LOG_FROM {

#ifdef GUNSIGHT_LOG_GAME
inline constexpr Source kSource = Source::Game;
#else
inline constexpr Source kSource = Source::Engine;
#endif

template <class... A>
void debug(spdlog::format_string_t<A...> f, A&&... a) {
    logger(kSource).debug(f, std::forward<A>(a)...);
}
template <class... A>
void info(spdlog::format_string_t<A...> f, A&&... a) {
    logger(kSource).info(f, std::forward<A>(a)...);
}
template <class... A>
void warn(spdlog::format_string_t<A...> f, A&&... a) {
    logger(kSource).warn(f, std::forward<A>(a)...);
}
template <class... A>
void error(spdlog::format_string_t<A...> f, A&&... a) {
    logger(kSource).error(f, std::forward<A>(a)...);
}

}  // namespace GUNSIGHT_LOG_FROM
#undef GUNSIGHT_LOG_FROM

// Collects every line logged while it lives; tests use it to check the fixed texts.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    struct Line {
        Level level;
        std::string text;
    };
    std::vector<Line> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink;
};

Level fromSpdlog(spdlog::level::level_enum l);
const char* levelName(Level l);

}  // namespace gs::log
