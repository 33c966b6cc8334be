#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace scenario;

namespace {

// The game time of every trace line of kind `ev` that `match` accepts.
template <class F>
std::vector<double> timesOf(const std::vector<nlohmann::json>& trace, std::string_view ev,
                            F match) {
    std::vector<double> out;
    for (const auto& l : trace)
        if (l["ev"] == ev && match(l))
            out.push_back(l["t"].get<double>());
    return out;
}

std::vector<double> dialogSpawns(const std::vector<nlohmann::json>& trace, std::string_view path) {
    return timesOf(trace, "spawn", [&](const auto& l) { return l["template"] == path; });
}

std::vector<double> logLines(const std::vector<nlohmann::json>& trace, std::string_view text) {
    return timesOf(trace, "log", [&](const auto& l) {
        return l["text"].template get<std::string>().find(text) != std::string::npos;
    });
}

}  // namespace

TEST(LevelScenario, GroundLevelWithNoInputOpensTheWinDialogThirteenSecondsIn) {
    auto dir = tempDir("land");
    auto trace = dir / "t.jsonl";
    ASSERT_EQ(run("sim --scene GameLand --seconds 20 --data-dir " + (dir / "data").string() +
                      " --trace " + trace.string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
    auto lines = readTrace(trace);
    // The win time counts from the controller's first frame, when it reports the start.
    auto starts = timesOf(lines, "analytics", [](const auto& l) { return l["status"] == "Start"; });
    ASSERT_EQ(starts.size(), 1u);
    auto wins = dialogSpawns(lines, "Dialogs/win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_NEAR(wins[0] - starts[0], 13, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(wins[0], 13, 0.05);
    EXPECT_TRUE(dialogSpawns(lines, "Dialogs/fail").empty());
}

TEST(LevelScenario, AirLevelOnAutopilotEndsInExactlyOneDialogThreeSecondsAfterItsOutcome) {
    auto dir = tempDir("air");
    auto trace = dir / "t.jsonl";
    ASSERT_EQ(run("sim --scene GameAir --autopilot --seconds 240 --data-dir " +
                      (dir / "data").string() + " --trace " + trace.string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
    auto lines = readTrace(trace);
    // The autopilot presses next or retry two seconds after the level's dialog opens; the
    // level itself ends in exactly one of the two dialogs before that.
    auto allWins = dialogSpawns(lines, "Dialogs/win");
    auto allFails = dialogSpawns(lines, "Dialogs/fail");
    ASSERT_FALSE(allWins.empty() && allFails.empty());
    const double first =
        std::min(allWins.empty() ? 1e9 : allWins[0], allFails.empty() ? 1e9 : allFails[0]);
    auto within = [&](std::vector<double> v) {
        std::erase_if(v, [&](double t) { return t > first + 2; });
        return v;
    };
    auto wins = within(allWins);
    auto fails = within(allFails);
    ASSERT_EQ(wins.size() + fails.size(), 1u) << "exactly one of the win and fail dialogs";
    // The outcome: the dispatcher's completion, or the hit that took the aircraft down.
    auto won = within(logLines(lines, "level won"));
    auto lost = within(logLines(lines, "level lost"));
    if (!wins.empty()) {
        ASSERT_EQ(won.size(), 1u);
        EXPECT_NEAR(wins[0] - won[0], 3, 1.0 / 60 + 1e-6);
    } else {
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_NEAR(fails[0] - lost[0], 3, 1.0 / 60 + 1e-6);
    }
    // The gate was tapped: the scene loaded twice and reported two starts.
    auto scenes = timesOf(lines, "scene", [](const auto& l) { return l["name"] == "GameAir"; });
    EXPECT_EQ(within(scenes).size(), 2u);
    // The fight builds up over about a minute, and the autopilot comes through it well
    // inside a minute and a half.
    ASSERT_EQ(wins.size(), 1u) << "the autopilot wins the air level";
    EXPECT_GE(won[0], 40);
    EXPECT_LE(won[0], 90);
}

TEST(LevelScenario, EveryLevelSceneLoadsByNameWithoutErrors) {
    for (std::string scene : {"GameAir", "GameLand", "GameRotate"}) {
        SCOPED_TRACE(scene);
        auto dir = tempDir("scene-" + scene);
        auto trace = dir / "t.jsonl";
        ASSERT_EQ(run("sim --scene " + scene + " --seconds 2 --data-dir " +
                          (dir / "data").string() + " --trace " + trace.string(),
                      dir / "out.log"),
                  0);
        auto lines = readTrace(trace);
        auto loaded = timesOf(lines, "scene", [&](const auto& l) { return l["name"] == scene; });
        EXPECT_EQ(loaded.size(), 1u);
        auto failures = timesOf(lines, "log", [](const auto& l) {
            return l["text"].template get<std::string>().find("load failed") != std::string::npos;
        });
        EXPECT_TRUE(failures.empty()) << readFile(dir / "out.log");
    }
}

// A person's reaction, hand speed and wandering aim are enough for the air level; an unknown
// style is refused before anything runs.
TEST(LevelScenario, TheHumanStyleAutopilotWinsTheAirLevelAndAnUnknownStyleIsRefused) {
    auto dir = tempDir("human");
    auto trace = dir / "t.jsonl";
    ASSERT_EQ(run("sim --scene GameAir --autopilot human --seed 3 --seconds 100 --data-dir " +
                      (dir / "data").string() + " --trace " + trace.string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
    auto lines = readTrace(trace);
    EXPECT_TRUE(logLines(lines, "level lost").empty());
    auto won = logLines(lines, "level won");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_LE(won[0], 90);
    EXPECT_EQ(run("sim --scene GameAir --autopilot sideways --seconds 1", dir / "bad.log"), 2);
    EXPECT_NE(readFile(dir / "bad.log").find("sideways"), std::string::npos);
}
