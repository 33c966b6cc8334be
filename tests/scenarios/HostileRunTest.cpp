// Runs of the gunsight command given what a careless or hostile caller gives it: arguments
// outside their range, resources that do not load, output that cannot be written. Each must
// end with the exit code that says so, never a crash or a success.

#include "ScenarioSupport.h"

#include "platform/data/Resources.h"

#include <gtest/gtest.h>

#include <regex>

using namespace scenario;

namespace {

// A copy of the game's resources that a test may break: those the game itself would read,
// so the test also runs outside ctest, which names them in the environment.
std::filesystem::path copyOfResources(const std::filesystem::path& dir) {
    auto copy = dir / "resources";
    std::filesystem::copy(gs::Resources::root(), copy, std::filesystem::copy_options::recursive);
    return copy;
}

void replaceInFile(const std::filesystem::path& p, const std::string& pattern,
                   const std::string& with) {
    std::string text = std::regex_replace(readFile(p), std::regex(pattern), with,
                                          std::regex_constants::format_first_only);
    std::ofstream(p) << text;
}

}  // namespace

TEST(HostileRun, ArgumentsOutsideTheirRangeAreRefusedWithExitCode2) {
    auto dir = tempDir("badargs");
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"sim --seconds nan", 2, "--seconds: expected a finite number"},
        {"sim --seconds inf", 2, "--seconds"},
        {"sim --seconds 0.1 --seed -1", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 18446744073709551616", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 1e23", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 0x10", 2, "--seed: expected a whole number"},
        {"sim --seconds 0.1 --seed 18446744073709551615", 0, ""},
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
    }
}

TEST(HostileRun, OutputOntoAFullDiskFailsTheRunWithExitCode1) {
    auto dir = tempDir("fulldisk");
    const std::string data = " --data-dir " + (dir / "data").string();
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
    std::filesystem::remove(resources / "scenes/GameLand.json");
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
        std::string cmd = env + GUNSIGHT_BINARY + " sim --seconds 1 --scene " + c.scene +
                          " --data-dir " + (dir / "data").string() + " >" +
                          (dir / "out.log").string() + " 2>&1";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << readFile(dir / "out.log");
        EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(dir / "out.log");
        EXPECT_NE(readFile(dir / "out.log").find(c.says), std::string::npos)
            << readFile(dir / "out.log");
    }
}

TEST(HostileRun, InputScriptWithAByteOrderMarkPlays) {
    auto dir = tempDir("bom");
    std::ofstream(dir / "input.txt")
        << "\xef\xbb\xbf# tap and hold\n0.5 down 640 360\n1.5 up 640 360\n";
    EXPECT_EQ(run("sim --seconds 2 --input " + (dir / "input.txt").string() + " --data-dir " +
                      (dir / "data").string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
}
