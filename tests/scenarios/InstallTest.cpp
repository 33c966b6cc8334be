// The game as a package installs it: `cmake --install` into a temporary prefix, then the
// installed binary started from an unrelated folder, with no hint where its resources are.

#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace scenario;

namespace {

namespace fs = std::filesystem;

// Exit code of `command` run in `folder` without the tests' resources variable.
int runIn(const fs::path& folder, const std::string& command, const fs::path& log) {
    std::string cmd = "cd '" + folder.string() + "' && env -u GUNSIGHT_RESOURCES " + command +
                      " >'" + log.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, InstalledGameFindsItsResourcesBesideItAndPlaysFromAnyFolder) {
    auto dir = tempDir("install");
    const fs::path prefix = dir / "prefix", elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_EQ(runIn(dir,
                    std::string(GUNSIGHT_CMAKE) + " --install '" + GUNSIGHT_BUILD_DIR +
                        "' --prefix '" + prefix.string() + "'",
                    dir / "install.log"),
              0)
        << readFile(dir / "install.log");

    const fs::path binary = prefix / "games" / "gunsight";
    const fs::path resources = prefix / "share" / "gunsight";
    ASSERT_TRUE(fs::is_regular_file(binary));
    EXPECT_TRUE(fs::is_regular_file(resources / "scenes.json"));
    // The desktop entry starts the binary this install put in place, wherever the prefix is.
    EXPECT_NE(readFile(prefix / "share" / "applications" / "gunsight.desktop")
                  .find("\nExec=" + binary.string() + "\n"),
              std::string::npos)
        << readFile(prefix / "share" / "applications" / "gunsight.desktop");
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "icons" / "hicolor" / "256x256" / "apps" /
                                    "gunsight.png"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "man" / "man6" / "gunsight.6.gz"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "gunsight" / "copyright"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "gunsight" / "changelog.gz"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "metainfo" /
                                    (std::string(GUNSIGHT_PACKAGE_ID) + ".metainfo.xml")));

    // The help names the folder the game reads, so it shows which one it found.
    ASSERT_EQ(runIn(elsewhere, binary.string() + " --help", dir / "help.log"), 0);
    EXPECT_NE(readFile(dir / "help.log").find("Resources: " + resources.string() + " "),
              std::string::npos)
        << readFile(dir / "help.log");

    const fs::path trace = dir / "t.jsonl";
    ASSERT_EQ(runIn(elsewhere,
                    binary.string() + " sim --autopilot --seconds 5 --data-dir '" +
                        (dir / "data").string() + "' --trace '" + trace.string() + "'",
                    dir / "run.log"),
              0)
        << readFile(dir / "run.log");
    auto lines = readTrace(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["ev"], "scene");
    EXPECT_EQ(lines.front()["name"], "Splash");
    EXPECT_EQ(lines.back()["ev"], "end");
    // The game logs a few fixed lines at error level in every run (the build it is, an ad
    // it skips, each explosion); anything else at that level is a fault of the installation.
    const std::vector<std::string> usual = {"dvn ", "aaaa"};
    for (const auto& l : lines) {
        if (l["ev"] != "log" || l["level"] != "error")
            continue;
        const std::string text = l["text"];
        const bool known = std::any_of(usual.begin(), usual.end(),
                                       [&](const std::string& u) { return text.starts_with(u); });
        EXPECT_TRUE(known) << l.dump();
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the game wrote into its working folder";
    fs::remove_all(dir);
}

}  // namespace
