#pragma once

// How long ago the kernel started this process: the start figures (the first presented frame,
// the game's first picture) count from there, so the time to load the program and its
// libraries counts too.

#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace gs {

// Milliseconds since the process started, or a negative value where the system does not say
// (the start is kept in clock ticks since boot).
inline double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name in parentheses may hold spaces; the fields after it do not.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Field 22 of the line is the start time; the state (field 3) is the first after the name.
    for (int i = 3; i < 22 && rest >> field;)
        ++i;
    unsigned long long ticks = 0;
    if (!(rest >> ticks))
        return -1;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - ticks / hz) * 1000;
}

}  // namespace gs
