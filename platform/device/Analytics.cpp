/*
 * Turns game reports into two outputs: a trace record made at once and a JSON line appended to a
 * file through Files. Both report methods build their line and pass it to write, which holds it in
 * memory until initialize has run and appends directly after that. The per-status counts rise at
 * the report itself, whether or not the line ever reaches the file.
 */
#include "platform/device/Analytics.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/device/Files.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace gs {

namespace {

double unixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Game text is meant to be UTF-8; a stray invalid byte must not cost the event.
std::string text(const nlohmann::ordered_json& line) {
    // The -1 indent keeps the object on one line, and line breaks inside strings come out escaped,
    // so one event stays one line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string_view progressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Start";
}

Analytics::Analytics(Files& f, std::string file) : files(f), fileName(std::move(file)) {}

void Analytics::initialize() {
    if (ready)
        return;
    // Set before the loop, because write would otherwise put each waiting line back into held.
    ready = true;
    log::info("Analytics initialised, events go to {}", fileName);
    auto waiting = std::move(held);
    held.clear();
    for (auto& line : waiting)
        write(std::move(line));
}

void Analytics::progression(ProgressionStatus status, std::string_view name,
                            const Parameters& parameters) {
    std::string_view statusName = progressionStatusName(status);
    ++counts[static_cast<size_t>(status)];
    nlohmann::json traced = nlohmann::json::object();
    for (const auto& [key, value] : parameters)
        traced[key] = value;
    trace::record(
        "analytics",
        {{"kind", "progression"}, {"status", statusName}, {"name", name}, {"params", traced}});
    // The time is taken at the report, so a line held before start-up keeps its own time, not that
    // of the write.
    nlohmann::ordered_json line{
        {"time", unixSeconds()}, {"kind", "progression"}, {"status", statusName}, {"name", name}};
    if (!parameters.empty()) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [key, value] : parameters)
            params[key] = value;
        line["params"] = params;
    }
    write(text(line));
}

void Analytics::event(std::string_view name, const Parameters& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    nlohmann::json traced = nlohmann::json::object();
    for (const auto& [key, value] : parameters) {
        // A repeated key keeps its last value: a=1 followed by a=2 is written as a=2.
        params[key] = value;
        traced[key] = value;
    }
    trace::record("analytics",
                  {{"kind", "event"}, {"status", ""}, {"name", name}, {"params", traced}});
    nlohmann::ordered_json line{
        {"time", unixSeconds()}, {"kind", "event"}, {"name", name}, {"params", params}};
    write(text(line));
}

void Analytics::write(std::string line) {
    if (!ready) {
        held.push_back(std::move(line));
        return;
    }
    line += '\n';
    // A line that fails here is dropped, not held for later.
    if (auto result = files.appendText(fileName, line); !result) {
        // Once is enough: a full disk would otherwise log on every event.
        if (!writeFailed)
            log::error("Analytics events could not be written: {}", result.error);
        writeFailed = true;
        return;
    }
    // A success arms the log again: fail, fail, success, fail gives two error lines.
    writeFailed = false;
}

}  // namespace gs
