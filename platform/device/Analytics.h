#pragma once

// The analytics service the game reports to: level progression and named events with text
// parameters. Events are appended, one JSON object a line, to a file in the data folder and
// recorded to the trace as `analytics`. Events reported before `initialize()` are held and
// written once it runs, so none is lost to start-up order.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gs {

class Files;

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view progressionStatusName(ProgressionStatus status);

class Analytics {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    explicit Analytics(Files& files, std::string file = "analytics.jsonl");

    void initialize();
    bool initialized() const { return ready; }

    // `parameters` ride along with the progression (a level's score, say).
    void progression(ProgressionStatus status, std::string_view name,
                     const Parameters& parameters = {});
    void event(std::string_view name, const Parameters& parameters);

    const std::string& file() const { return fileName; }
    // How many progression events of this status the game reported in this run (the levels it
    // won and lost, for the summary of a headless game).
    int reported(ProgressionStatus status) const { return counts[static_cast<size_t>(status)]; }

private:
    void write(std::string line);

    Files& files;
    std::string fileName;
    bool ready = false;
    bool writeFailed = false;
    std::vector<std::string> held;
    std::array<int, 3> counts{};
};

}  // namespace gs
