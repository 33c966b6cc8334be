#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace scenario;

TEST(SimTrace, FiveSecondsWriteValidJsonLinesEndingWithEndAndRepeatExactly) {
    auto dir = tempDir("trace");
    auto a = dir / "a.jsonl", b = dir / "b.jsonl";
    std::string common = "sim --seconds 5 --data-dir " + (dir / "data").string() + " --trace ";
    ASSERT_EQ(run(common + a.string(), dir / "a.log"), 0) << readFile(dir / "a.log");
    ASSERT_EQ(run(common + b.string(), dir / "b.log"), 0) << readFile(dir / "b.log");

    auto lines = readTrace(a);  // throws on a line that is not JSON
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        EXPECT_TRUE(l.contains("t") && l.contains("rt") && l.contains("f") && l.contains("ev"));
    }
    EXPECT_EQ(lines.back()["ev"], "end");
    EXPECT_EQ(lines.front()["ev"], "scene");
    EXPECT_EQ(lines.front()["name"], "Splash");
    EXPECT_NEAR(lines.back()["t"].get<double>(), 5.0, 1e-6);
    EXPECT_EQ(readFile(a), readFile(b));
}

TEST(SimTrace, MalformedInputScriptStopsBeforeAnythingRunsWithExitCode2) {
    auto dir = tempDir("badinput");
    {
        std::ofstream f(dir / "input.txt");
        f << "0.5 down 10 10\n1.0 wiggle 3\n";
    }
    auto trace = dir / "t.jsonl";
    int code = run("sim --seconds 2 --data-dir " + (dir / "data").string() + " --input " +
                       (dir / "input.txt").string() + " --trace " + trace.string(),
                   dir / "out.log");
    EXPECT_EQ(code, 2);
    std::string out = readFile(dir / "out.log");
    EXPECT_NE(out.find(":2:"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(trace)) << "nothing ran, so no trace was written";
}

TEST(SimTrace, SceneOutsideTheBuildListIsRefused) {
    auto dir = tempDir("badscene");
    EXPECT_EQ(run("sim --seconds 1 --scene NoSuchScene --data-dir " + (dir / "data").string(),
                  dir / "out.log"),
              2);
    EXPECT_NE(readFile(dir / "out.log").find("scene load refused: 'NoSuchScene'"),
              std::string::npos);
}

// A player's `gunsight > log` on a machine without a display: the notice and the whole
// headless game's trace both reach the file, the trace after the notice.
TEST(SimTrace, WindowRunWithoutADisplayPlaysHeadlessIntoARedirectedLog) {
    auto dir = tempDir("nodisplay");
    ASSERT_EQ(run("--seconds 3 --data-dir " + (dir / "data").string(), dir / "out.log",
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"),
              0)
        << readFile(dir / "out.log");
    std::ifstream in(dir / "out.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto notice = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("gunsight: no display");
    });
    ASSERT_NE(notice, lines.end()) << readFile(dir / "out.log");
    std::vector<nlohmann::json> trace;
    for (auto it = notice + 1; it != lines.end(); ++it)
        if (it->starts_with("{"))
            trace.push_back(nlohmann::json::parse(*it));
    ASSERT_FALSE(trace.empty()) << readFile(dir / "out.log");
    EXPECT_EQ(trace.front()["ev"], "scene");
    EXPECT_EQ(trace.back()["ev"], "end");
    EXPECT_NEAR(trace.back()["t"].get<double>(), 3.0, 1e-6);
}
