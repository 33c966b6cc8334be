#pragma once

// Runs the gunsight command headless and reads its trace.

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

inline std::filesystem::path tempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("gunsight-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Exit code of `gunsight ARGS`; output goes to the given log file. `env`, when given, is an
// env(1) command line the binary runs under.
inline int run(const std::string& args, const std::filesystem::path& log,
               const std::string& env = "") {
    std::string cmd = (env.empty() ? "" : env + " ") + GUNSIGHT_BINARY + " " + args + " >" +
                      log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<nlohmann::json> readTrace(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace scenario
