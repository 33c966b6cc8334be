// Runs of the gunsight command given what a careless or hostile caller gives it: arguments
// outside their range, resources that do not load, output that cannot be written. Each must
// end with the exit code that says so, never a crash or a success.

#include "ScenarioSupport.h"

#include "platform/data/Resources.h"

#include "platform/device/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

using namespace scenario;

namespace {

// A copy of the game's resources that a test may break: those the game itself would read,
// so the test also runs outside ctest, which names them in the environment.
std::filesystem::path copyOfResources(const std::filesystem::path& dir) {
    // The copy lies inside the test's own folder, so breaking files in it leaves the resources
    // used by other tests as they were.
    auto copy = dir / "resources";
    std::filesystem::copy(gs::Resources::root(), copy, std::filesystem::copy_options::recursive);
    return copy;
}

// Changes only the first match of an ECMAScript pattern. In the replacement text a $ would be
// special, as in any regex format string. A pattern that matches nothing leaves the text as it was
// and reports nothing, so the caller's later checks have to notice.
void replaceInFile(const std::filesystem::path& p, const std::string& pattern,
                   const std::string& with) {
    // The file must be read in full before the stream below opens it, because opening for output
    // empties it.
    std::string text = std::regex_replace(readFile(p), std::regex(pattern), with,
                                          std::regex_constants::format_first_only);
    std::ofstream(p) << text;
}

}  // namespace

TEST(HostileRun, ArgumentsOutsideTheirRangeAreRefusedWithExitCode2) {
    auto dir = tempDir("badargs");
    // One command line, the exit code it must give and a piece of text its output must contain.
    // The text is searched for anywhere, so it need not be the whole message.
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // The cases sit on both sides of each limit. A seed may be 18446744073709551615, the largest
    // 64-bit unsigned value, but not one more, and neither a sign, an exponent nor a hex prefix is
    // taken. A density of 0 is accepted although the message names 10 to 10000. Safe-area needs
    // exactly four finite values of 0 or more, and fractions such as 120.5 are fine.
    const Case cases[] = {
        {"sim --seconds nan", 2, "--seconds: expected a finite number"},
        {"sim --seconds inf", 2, "--seconds"},
        {"sim --seconds 0.1 --seed -1", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 18446744073709551616", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 1e23", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 0x10", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 18446744073709551615", 0, ""},
        {"sim --seconds -1", 2, "--seconds: expected a finite number of seconds, 0 or more"},
        {"sim --seconds 0.1 --dpi inf", 2, "--dpi: expected a density from 10 to 10000"},
        {"sim --seconds 0.1 --dpi 1e30", 2, "--dpi: expected a density"},
        {"sim --seconds 0.1 --dpi 1e-30", 2, "--dpi: expected a density"},
        {"sim --seconds 0.1 --dpi -5", 2, "--dpi: expected a density"},
        {"sim --seconds 0.1 --dpi nan", 2, "--dpi: expected a density"},
        {"sim --seconds 0.1 --dpi 0", 0, ""},
        {"sim --seconds 0.1 --dpi 480", 0, ""},
        {"sim --seconds 0.1 --input " + dir.string(), 2, "--input"},
        {"shot --seconds 0.1 --out x.png --input " + dir.string(), 2, "--input"},
        {"sim --seconds 0.1 --safe-area 0,120,0", 2, "--safe-area: expected four pixel insets"},
        {"sim --seconds 0.1 --safe-area 0,-1,0,0", 2, "--safe-area: expected four pixel insets"},
        {"sim --seconds 0.1 --safe-area 0,nan,0,0", 2, "--safe-area: expected four pixel insets"},
        {"sim --seconds 0.1 --safe-area 0,1,2,3,4", 2, "--safe-area: expected four pixel insets"},
        {"sim --seconds 0.1 --safe-area 0,,0,0", 2, "--safe-area: expected four pixel insets"},
        {"sim --seconds 0.1 --safe-area 0,120.5,0,60", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args + " --data-dir " + (dir / "data").string(), dir / "out.log"), c.code);
        EXPECT_NE(readFile(dir / "out.log").find(c.says), std::string::npos)
            << readFile(dir / "out.log");
        // These are the leading digits of the largest double, about 1.8e308. Printed in fixed
        // notation as an upper limit, it would fill the message with 309 digits.
        EXPECT_EQ(readFile(dir / "out.log").find("1797693134862315"), std::string::npos)
            << "no bound of 300 digits";
    }
}

TEST(HostileRun, OutputOntoAFullDiskFailsTheRunWithExitCode1) {
    auto dir = tempDir("fulldisk");
    const std::string data = " --data-dir " + (dir / "data").string();
    // On Linux /dev/full opens normally and then fails each write with "no space left". The error
    // thus shows up only when data is written or flushed, and a check of the opening alone would
    // let the run end with 0.
    EXPECT_EQ(run("sim --seconds 1 --trace /dev/full" + data, dir / "trace.log"), 1);
    EXPECT_NE(readFile(dir / "trace.log").find("cannot write trace file /dev/full"),
              std::string::npos)
        << readFile(dir / "trace.log");
    EXPECT_EQ(run("shot --seconds 0.1 --out /dev/full" + data, dir / "shot.log"), 1);
    EXPECT_NE(readFile(dir / "shot.log").find("gunsight shot: cannot write /dev/full"),
              std::string::npos)
        << readFile(dir / "shot.log");
}

TEST(HostileRun, StartSceneThatDoesNotLoadFailsTheRunWithExitCode1) {
    auto dir = tempDir("badstart");
    auto resources = copyOfResources(dir);
    // Two different kinds of damage: one scene file is gone, while the other scene keeps its file
    // but depends on a prefab that no longer parses.
    std::filesystem::remove(resources / "scenes/GameLand.json");
    // 1e309 is well-formed JSON but beyond the largest double, about 1.8e308, so the parser
    // reports an overflow rather than a syntax error. Digits left over from a longer id only raise
    // the exponent: 12 would become 1e3092.
    replaceInFile(resources / "Combat/PlayerBullet.json", R"("id": *1)", R"("id": 1e309)");
    struct Case {
        std::string scene, says;
    };
    const Case cases[] = {
        {"GameLand", "scene load failed: resources/scenes/GameLand.json: file not found"},
        {"GameAir", "resources/Combat/PlayerBullet.json: invalid JSON: number overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string env = "GUNSIGHT_RESOURCES=" + resources.string() + " ";
        // An assignment in front of a command holds for that command alone, so the test process
        // keeps its own environment.
        std::string cmd = env + GUNSIGHT_BINARY + " sim --seconds 1 --scene " + c.scene +
                          " --data-dir " + (dir / "data").string() + " >" +
                          (dir / "out.log").string() + " 2>&1";
        // system() returns a wait status, not an exit code, so it has to be decoded first. A crash
        // of the game shows either as a status that is no normal exit or as the shell's 128 plus
        // the signal, such as 139 for SIGSEGV; neither passes for 1.
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << readFile(dir / "out.log");
        EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(dir / "out.log");
        EXPECT_NE(readFile(dir / "out.log").find(c.says), std::string::npos)
            << readFile(dir / "out.log");
    }
}

TEST(HostileRun, ALevelThatDoesNotLoadMidRunIsSkippedOnScreenAndFailsTheRun) {
    auto dir = tempDir("badlevel");
    auto resources = copyOfResources(dir);
    // Cut off inside the array, so the file exists but cannot be parsed. Unlike a broken start
    // scene, this one is reached only after Splash and Loading have run.
    std::ofstream(resources / "scenes/GameAir.json") << "{\"objects\": [";
    const auto trace = dir / "t.jsonl";
    // A fresh game goes from the loading screen to the first level, Air, at 2 s.
    EXPECT_EQ(run("sim --autopilot --seconds 10 --data-dir " + (dir / "data").string() +
                      " --trace " + trace.string(),
                  dir / "out.log", "GUNSIGHT_RESOURCES=" + resources.string()),
              1);
    const std::string out = readFile(dir / "out.log");
    // The skip is looked for in the trace and the closing complaint in the command's output; the
    // run plays on to its end and still exits with 1.
    EXPECT_NE(readFile(trace).find("level GameAir did not load; going on with GameLand"),
              std::string::npos);
    EXPECT_NE(out.find("sim: scene GameAir did not load"), std::string::npos) << out;
    std::vector<std::string> scenes;
    bool notice = false, ended = false;
    for (const auto& ev : readTrace(trace)) {
        if (ev["ev"] == "scene")
            scenes.push_back(ev["name"]);
        else if (ev["ev"] == "spawn" && ev["template"] == "Levels/LoadFailedNotice")
            notice = true;
        else if (ev["ev"] == "end")
            ended = ev["prefs"]["current_level"] == 1;
    }
    // back() on an empty vector is undefined, so the test has to stop here if the trace holds no
    // scene.
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back(), "GameLand") << "the game went on with the level after the broken one";
    EXPECT_TRUE(notice) << "and said so on screen";
    EXPECT_TRUE(ended) << "progress goes on from the level played";
}

TEST(HostileRun, ASceneListThatDoesNotLoadFailsTheRunWithExitCode1) {
    auto dir = tempDir("badlist");
    auto resources = copyOfResources(dir);
    // The texts fail at different stages: the first is cut off and does not parse, while {} is
    // valid JSON but an object instead of a list.
    for (const char* text : {"[\"Splash\", ", "{}", ""}) {
        SCOPED_TRACE(text);
        // Opening the file empties it, so each pass replaces the text of the one before, and the
        // stream is closed before the game runs.
        std::ofstream(resources / "scenes.json") << text;
        EXPECT_EQ(run("sim --seconds 1 --data-dir " + (dir / "data").string(), dir / "out.log",
                      "GUNSIGHT_RESOURCES=" + resources.string()),
                  1)
            << readFile(dir / "out.log");
        EXPECT_NE(readFile(dir / "out.log").find("scene list failed: resources/scenes.json"),
                  std::string::npos);
    }
}

TEST(HostileRun, ASignalFinishesTheFrameEndsTheTraceWithItAndExits128PlusIt) {
    // With Linux numbering the expected exit codes are 143 for SIGTERM (15), 130 for SIGINT (2)
    // and 129 for SIGHUP (1).
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Each signal gets its own folder; a trace left by the previous round would otherwise
        // satisfy the wait below before the new game is playing.
        auto dir = tempDir("signal" + std::to_string(signal));
        const auto trace = dir / "t.jsonl";
        // exec, so that the shell's process is the game's and the signal reaches the game.
        const std::string command = std::string("exec ") + GUNSIGHT_BINARY +
                                    " sim --autopilot --seconds 100000 --data-dir " +
                                    (dir / "data").string() + " --trace " + trace.string() + " >" +
                                    (dir / "out.log").string() + " 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno, and 0 means the child was
        // started. It takes pointers to non-const char but does not change the strings, hence the
        // cast.
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
                  0);
        // Well into play: the first level's scene is in the trace (it is written in blocks).
        bool playing = false;
        // Polls for up to 6000 pauses of 10 ms, about a minute plus the time spent reading. The
        // length asked of the game, 100000 seconds, keeps it from finishing by itself before the
        // signal is sent.
        for (int i = 0; i < 6000 && !playing; ++i) {
            playing = readFile(trace).find("\"name\":\"GameAir\"") != std::string::npos;
            if (!playing)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(playing) << readFile(dir / "out.log");
        kill(pid, signal);
        int status = 0;
        // Blocks until the game has ended and collects its status. The trace and the store are
        // read only after this, when nothing writes to them any more.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A process ended by a signal's default action has no exit code and fails here; passing
        // means the game handled the signal and exited by itself.
        ASSERT_TRUE(WIFEXITED(status)) << "stopped, not killed";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::string text = readFile(trace);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "no line cut short";
        const auto events = readTrace(trace);
        const auto& end = events.back();
        EXPECT_EQ(end["ev"], "end");
        // Indexed by signal number, so the names sit at 1, 2 and 15 and the gaps are left blank.
        // Another signal in the loop needs its name at its own index.
        const char* names[] = {"", "SIGHUP", "SIGINT", "", "", "", "", "",
                               "", "",       "",       "", "", "", "", "SIGTERM"};
        EXPECT_EQ(end["reason"], names[signal]);
        // What the trace says was stored is in the file.
        gs::KeyValueStore stored(dir / "data/prefs.db");
        // The fallbacks -1 and "?" make a key missing from the store show up as a mismatch.
        // Whatever is not an integer is read as a string, and get<std::string>() throws on any
        // other type.
        for (const auto& [key, value] : end["prefs"].items()) {
            if (value.is_number_integer())
                EXPECT_EQ(stored.getInt(key, -1), value.get<int>()) << key;
            else
                EXPECT_EQ(stored.getString(key, "?"), value.get<std::string>()) << key;
        }
        // Reached only when no ASSERT stopped the test, so the log and trace of such a failure
        // stay on disk.
        std::filesystem::remove_all(dir);
    }
}

TEST(HostileRun, InputScriptWithAByteOrderMarkPlays) {
    auto dir = tempDir("bom");
    // EF BB BF is the UTF-8 byte order mark, placed right before a comment line, so # is not the
    // first byte of the file. A \x escape takes in all hex digits that follow: the # ends it here,
    // but a digit or a letter from a to f in its place would be read as part of the last byte.
    std::ofstream(dir / "input.txt")
        << "\xef\xbb\xbf# tap and hold\n0.5 down 640 360\n1.5 up 640 360\n";
    EXPECT_EQ(run("sim --seconds 2 --input " + (dir / "input.txt").string() + " --data-dir " +
                      (dir / "data").string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
}
