/*
 * Runs the built binary through a shell and checks what its caller sees: the exit code, the
 * terminal text, the trace lines and the log file. Each test begins with `tempDir`, which empties
 * the test's folder, so results of an earlier run cannot satisfy a check. `run` merges stdout and
 * stderr into one file that the checks read back. Two of the tests build their own command and
 * call `std::system`, so they decode the wait status themselves.
 */
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace scenario;

TEST(SimTrace, FiveSecondsWriteValidJsonLinesEndingWithEndAndRepeatExactly) {
    auto dir = tempDir("trace");
    auto a = dir / "a.jsonl", b = dir / "b.jsonl";
    // Each run starts from a fresh data folder, so both are a first launch.
    auto runFresh = [&](const std::string& name, const std::filesystem::path& trace) {
        return run(
            "sim --seconds 5 --data-dir " + (dir / name).string() + " --trace " + trace.string(),
            dir / (name + ".log"));
    };
    ASSERT_EQ(runFresh("a", a), 0) << readFile(dir / "a.log");
    ASSERT_EQ(runFresh("b", b), 0) << readFile(dir / "b.log");

    auto lines = readTrace(a);  // throws on a line that is not JSON
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        EXPECT_TRUE(l.contains("t") && l.contains("rt") && l.contains("f") && l.contains("ev"));
    }
    EXPECT_EQ(lines.back()["ev"], "end");
    EXPECT_EQ(lines.front()["ev"], "scene");
    EXPECT_EQ(lines.front()["name"], "Splash");
    // Game time has to stop at the requested length, while the tolerance leaves room for
    // floating-point rounding.
    EXPECT_NEAR(lines.back()["t"].get<double>(), 5.0, 1e-6);
    // Compares the files as text, so key order, number format and the `rt` values must repeat too;
    // a wall-clock reading in any line would break this.
    EXPECT_EQ(readFile(a), readFile(b));
}

TEST(SimTrace, MalformedInputScriptStopsBeforeAnythingRunsWithExitCode2) {
    auto dir = tempDir("badinput");
    {
        // The inner block closes the stream, so the script is on disk before the binary reads it.
        std::ofstream f(dir / "input.txt");
        // The first line is well formed and the second is not, so the `:2:` looked for below shows
        // that the error names the failing line and not just the first one.
        f << "0.5 down 10 10\n1.0 wiggle 3\n";
    }
    auto trace = dir / "t.jsonl";
    int code = run("sim --seconds 2 --data-dir " + (dir / "data").string() + " --input " +
                       (dir / "input.txt").string() + " --trace " + trace.string(),
                   dir / "out.log");
    // `run` gives -1 when the process did not exit by itself, so a crash cannot pass for the
    // refusal.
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

// What a player's terminal shows of a game without a display: the notice, then a line of what
// it played, nothing of the trace, the drivers or the game's developer diagnostics; those are
// in the log file, at their own levels.
TEST(SimTrace, WithoutADisplayThePlayerReadsTheNoticeAndASummaryAndTheLogFileHasTheRest) {
    auto dir = tempDir("nodisplay");
    auto out = dir / "out.log";
    // SDL_VIDEODRIVER=wayland makes the Wayland library say its "XDG_RUNTIME_DIR is invalid".
    for (const char* driver : {"x11", "wayland"}) {
        SCOPED_TRACE(driver);
        // `env -u` drops what the test's own environment would pass on. The `>` empties the output
        // file on each pass, so the line count below covers one driver only.
        std::string cmd =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u GUNSIGHT_LOG "
            "SDL_VIDEODRIVER=" +
            std::string(driver) + " " + GUNSIGHT_BINARY + " --seconds 30 --data-dir " +
            (dir / driver).string() + " >" + out.string() + " 2>&1";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // With stderr merged in, one stray message from a library is a third line and fails here.
        ASSERT_EQ(lines.size(), 2u) << readFile(out);
        EXPECT_TRUE(lines[0].starts_with("gunsight: no display")) << lines[0];
        EXPECT_NE(lines[0].find("playing headless with the autopilot for 30 seconds"),
                  std::string::npos);
        const std::string log = (dir / driver / "gunsight.log").string();
        EXPECT_TRUE(lines[1].starts_with("gunsight: played 30 seconds headless: ")) << lines[1];
        EXPECT_NE(lines[1].find(" won, "), std::string::npos) << lines[1];
        EXPECT_TRUE(lines[1].ends_with(" lost; the log is " + log)) << lines[1];
        // The game's own diagnostics keep their texts and levels in the log file.
        const std::string logged = readFile(log);
        EXPECT_NE(logged.find("[error] dvn "), std::string::npos) << logged;
        // Holds on both passes because each driver has a data folder of its own.
        EXPECT_NE(logged.find("[info] first launch of version"), std::string::npos) << logged;
    }
    const std::string logged = readFile(dir / "wayland" / "gunsight.log");
    EXPECT_NE(logged.find("[debug] video driver: error: XDG_RUNTIME_DIR is invalid"),
              std::string::npos)
        << logged;
}

TEST(SimTrace, ATraceNamedByTheStandardStreamsFileJoinsItInsteadOfEmptyingIt) {
    auto dir = tempDir("streamtrace");
    // With `2>&1` all three names lead to the same output file.
    for (const char* name : {"/dev/stdout", "/dev/stderr", "/dev/fd/1"}) {
        SCOPED_TRACE(name);
        auto out = dir / "out.log";
        // The braces put `echo` and the binary under one redirection, so the file already holds
        // text when the trace is opened. Opening it with truncation would erase that first line.
        std::string cmd = "{ echo 'written before the run'; " + std::string(GUNSIGHT_BINARY) +
                          " sim --seconds 1 --data-dir " + (dir / "data").string() + " --trace " +
                          name + "; } >" + out.string() + " 2>&1";
        // A brace group returns the status of its last command, here the binary.
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string text = readFile(out);
        // `rfind` with position 0 can match only at the start, so 0 means the text still begins
        // with the echoed line.
        EXPECT_EQ(text.rfind("written before the run\n", 0), 0u) << text.substr(0, 200);
        EXPECT_NE(text.find("\"ev\":\"end\""), std::string::npos);
    }
}

// A player's `gunsight --trace - > log` on a machine without a display: the notice and the
// whole headless game's trace both reach the file, the trace after the notice.
TEST(SimTrace, WindowRunWithoutADisplayPlaysHeadlessIntoARedirectedLog) {
    auto dir = tempDir("nodisplay");
    ASSERT_EQ(run("--seconds 3 --trace - --data-dir " + (dir / "data").string(), dir / "out.log",
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"),
              0)
        << readFile(dir / "out.log");
    std::ifstream in(dir / "out.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Collecting starts after the notice, so trace lines written ahead of it are not counted.
    const auto notice = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("gunsight: no display");
    });
    ASSERT_NE(notice, lines.end()) << readFile(dir / "out.log");
    std::vector<nlohmann::json> trace;
    // `notice + 1` is valid because the assertion above ruled out `end()`. Lines that do not open
    // with a brace are other output and would make the parser throw.
    for (auto it = notice + 1; it != lines.end(); ++it)
        if (it->starts_with("{"))
            trace.push_back(nlohmann::json::parse(*it));
    ASSERT_FALSE(trace.empty()) << readFile(dir / "out.log");
    EXPECT_EQ(trace.front()["ev"], "scene");
    EXPECT_EQ(trace.back()["ev"], "end");
    EXPECT_NEAR(trace.back()["t"].get<double>(), 3.0, 1e-6);
}
