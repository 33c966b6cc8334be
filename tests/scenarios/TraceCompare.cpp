// trace_compare A B: compares two `gunsight sim` traces of the same run made on different
// machines. Identical files say so (exit 0). Otherwise it tells whether the outcome is the same,
// that is the same events in the same order at the same frames and game times with only measured
// values (non-integral numbers other than the clock) apart, and by how much (exit 1); or the first
// event at which the runs part (exit 2).

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<std::string> readLines(const char* path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether a and b match but for measured numbers; the largest gap between those goes to gap.
bool sameOutcome(const json& a, const json& b, bool clock, double& gap) {
    if (a.is_number_float() && b.is_number_float() && !clock) {
        gap = std::max(gap, std::fabs(a.get<double>() - b.get<double>()));
        return true;
    }
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            const bool isClock = it.key() == "t" || it.key() == "rt" || it.key() == "f";
            if (other == b.end() || !sameOutcome(*it, *other, isClock, gap))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameOutcome(a[i], b[i], false, gap))
                return false;
        return true;
    }
    return a == b;
}

json parse(const std::string& line) {
    return json::parse(line, nullptr, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace_compare TRACE_A TRACE_B\n");
        return 3;
    }
    const auto a = readLines(argv[1]), b = readLines(argv[2]);
    if (a.empty() || b.empty()) {
        std::fprintf(stderr, "trace_compare: an empty or missing trace\n");
        return 3;
    }
    size_t firstDiffering = 0, widestLine = 0;
    double widest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        if (!firstDiffering)
            firstDiffering = i + 1;
        double gap = 0;
        if (!sameOutcome(parse(a[i]), parse(b[i]), false, gap)) {
            std::printf("events part at line %zu (the runs matched in %zu lines before it)\n",
                        i + 1, i);
            std::printf("  A: %s\n  B: %s\n", a[i].c_str(), b[i].c_str());
            return 2;
        }
        if (gap > widest) {
            widest = gap;
            widestLine = i + 1;
        }
    }
    if (a.size() != b.size()) {
        std::printf("one trace ends early: %zu lines against %zu\n", a.size(), b.size());
        return 2;
    }
    if (!firstDiffering) {
        std::printf("identical (%zu lines)\n", a.size());
        return 0;
    }
    std::printf(
        "same events at the same frames (%zu lines); measured values differ from line "
        "%zu, by at most %g (line %zu)\n",
        a.size(), firstDiffering, widest, widestLine);
    std::printf("  A: %s\n  B: %s\n", a[firstDiffering - 1].c_str(), b[firstDiffering - 1].c_str());
    return 1;
}
