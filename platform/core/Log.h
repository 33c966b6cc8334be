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

// The process-wide logger, console output plus the sinks added below.
spdlog::logger& logger();

void addSink(std::shared_ptr<spdlog::sinks::sink> sink);
void removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

template <class... A>
void debug(spdlog::format_string_t<A...> f, A&&... a) {
    logger().debug(f, std::forward<A>(a)...);
}
template <class... A>
void info(spdlog::format_string_t<A...> f, A&&... a) {
    logger().info(f, std::forward<A>(a)...);
}
template <class... A>
void warn(spdlog::format_string_t<A...> f, A&&... a) {
    logger().warn(f, std::forward<A>(a)...);
}
template <class... A>
void error(spdlog::format_string_t<A...> f, A&&... a) {
    logger().error(f, std::forward<A>(a)...);
}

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
