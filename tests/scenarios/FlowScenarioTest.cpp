/*
 * Plays the game headless through the sim command and checks the order in which scenes, levels and
 * stored progress follow one another. Each test hands arguments, and sometimes scripted input or a
 * remote config, to one helper that runs the game in its own folder and reads back the trace. That
 * trace is boiled down to short timed texts, so a whole run can be compared with a list of
 * strings, while moments are looked up separately by text. Since the comparison is exact, an extra
 * or missing event fails a test just as a wrong order does.
 */
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace scenario;

namespace {

struct Line {
    double t;
    std::string what;
};

// The scene loads, progression events, stored levels and cover requests of a run, in order.
std::vector<Line> flow(const std::vector<nlohmann::json>& trace) {
    std::vector<Line> out;
    for (const auto& l : trace) {
        const double t = l["t"].get<double>();
        // The kind is tested before any other key: indexing a const json object with a key it
        // lacks is undefined in nlohmann::json, and the trace lines differ in their fields.
        if (l["ev"] == "scene") {
            out.push_back({t, "scene " + l["name"].get<std::string>()});
        } else if (l["ev"] == "analytics" && l["kind"] == "progression") {
            out.push_back({t, l["status"].get<std::string>() + " " + l["name"].get<std::string>()});
        } else if (l["ev"] == "pref" && l["key"] == "current_level") {
            // dump() writes the value as JSON, so the number 1 gives "current_level 1", while a
            // string would keep its quotes and not match.
            out.push_back({t, "current_level " + l["value"].dump()});
        } else if (l["ev"] == "log" &&
                   l["text"].get<std::string>().starts_with("scene cover: closing")) {
            out.push_back({t, "cover"});
        }
    }
    return out;
}

std::vector<std::string> whats(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& l : lines)
        out.push_back(l.what);
    return out;
}

// Counts nth down on matching lines only, because && skips the decrement for the others. With nth
// = 1 the first match sees 1 and leaves 0, and the second one is returned. Without enough matches
// the result is -1, which no caller can take for a time in the run.
double timeOf(const std::vector<Line>& lines, const std::string& what, int nth = 0) {
    for (const Line& l : lines)
        if (l.what == what && nth-- == 0)
            return l.t;
    return -1;
}

std::vector<nlohmann::json> simulate(const std::string& name, const std::string& args,
                                     const std::string& input = "",
                                     const std::string& remoteData = "") {
    auto dir = tempDir(name);
    std::string extra;
    if (!input.empty()) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the game starts and reads it.
        std::ofstream(dir / "input.txt") << input;
        extra += " --input " + (dir / "input.txt").string();
    }
    if (!remoteData.empty()) {
        std::filesystem::create_directories(dir / "data" / "data");
        std::ofstream(dir / "data" / "data" / "remote.data") << remoteData;
    }
    const int code = run("sim " + args + extra + " --data-dir " + (dir / "data").string() +
                             " --trace " + (dir / "t.jsonl").string(),
                         dir / "out.log");
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. The trace is therefore read even after a failed run.
    EXPECT_EQ(code, 0) << readFile(dir / "out.log");
    return readTrace(dir / "t.jsonl");
}

}  // namespace

TEST(FlowScenario, AFreshStartGoesSplashLoadingAndASecondLaterTheFirstLevelWithoutTheCover) {
    auto lines = flow(simulate("boot", "--seconds 3"));
    EXPECT_EQ(whats(lines), (std::vector<std::string>{"scene Splash", "scene Loading",
                                                      "scene GameAir", "Start Level1"}));
    EXPECT_NEAR(timeOf(lines, "scene Loading") - timeOf(lines, "scene Splash"), 1, 0.05);
    EXPECT_NEAR(timeOf(lines, "scene GameAir") - timeOf(lines, "scene Loading"), 1, 0.05);
}

TEST(FlowScenario, WinningLevelZeroCountsLevel1StoresOneAndNextLoadsTheLandLevelBehindTheCover) {
    // Level 0 played in the ground level, which is won at its win time with no input.
    auto lines =
        flow(simulate("win", "--scene GameLand --seconds 17", "14.5 click DialogWin/Panel/Next\n"));
    // Reported names run one ahead of the stored number: level 0 is Level1, and storing 1 makes
    // the next start Level2.
    EXPECT_EQ(whats(lines), (std::vector<std::string>{"scene GameLand", "Start Level1",
                                                      "Complete Level1", "current_level 1", "cover",
                                                      "scene GameLand", "Start Level2"}));
    const double cover = timeOf(lines, "cover");
    EXPECT_NEAR(cover, 14.5, 0.05);
    // Index 1 picks the second load. Were it missing, -1 minus about 14.5 would fall far below 0.4
    // and fail here too.
    EXPECT_GT(timeOf(lines, "scene GameLand", 1) - cover, 0.4) << "loaded once covered";
}

TEST(FlowScenario, LosingAndRetryingReloadsTheSameSceneWithTheLevelUnchanged) {
    // Through the gate, then a dive that leaves the aircraft to enemies that are all gunners
    // and hit hard, so it goes down within the first half minute.
    auto lines = flow(simulate("fail", "--scene GameAir --seconds 32",
                               "0.3 down 640 360\n0.35 up 640 360\n"
                               "0.6 down 640 700\n0.7 drag 640 500\n0.8 drag 640 300\n"
                               "0.9 drag 640 100\n1.0 drag 640 10\n"
                               "29.5 click DialogFail/Panel/Retry\n",
                               R"({"difficulty": [{"gunnerShare": 1, "damage": 3}]})"));
    // The first reload comes from the tap at the gate and has no cover; the second comes from
    // Retry and has one. No current_level line may appear, so a loss must leave the stored level
    // alone.
    EXPECT_EQ(whats(lines), (std::vector<std::string>{
                                "scene GameAir", "Start Level1", "scene GameAir", "Start Level1",
                                "Fail Level1", "cover", "scene GameAir", "Start Level1"}));
}

TEST(FlowScenario, ABrokenRemoteConfigFileFallsBackToTheDefaultOrderWithAnErrorLogged) {
    // The JSON stops after a complete levelOrder. Starting in GameAir shows that the readable
    // part, which puts Land first, was not applied.
    auto trace = simulate("broken-remote", "--seconds 3", "", R"({"levelOrder": ["Land"], )");
    EXPECT_EQ(whats(flow(trace)), (std::vector<std::string>{"scene Splash", "scene Loading",
                                                            "scene GameAir", "Start Level1"}))
        << "level 0 of Air, Land, Rotate";
    bool logged = false;
    for (const auto& l : trace)
        logged |= l["ev"] == "log" && l["level"] == "error" &&
                  l["text"].get<std::string>().starts_with("GetDataFromCaches Exception:");
    EXPECT_TRUE(logged);
}

TEST(FlowScenario, TheAutopilotPlaysLevelAfterLevelThroughTheDialogsAndTheCover) {
    auto lines = flow(simulate("autopilot", "--autopilot --seconds 420"));
    int ends = 0, covers = 0;
    for (const Line& l : lines) {
        // Each comparison adds 0 or 1, so a line counts once whether the level was won or lost.
        ends += l.what.starts_with("Complete") || l.what.starts_with("Fail");
        covers += l.what == "cover";
    }
    EXPECT_GE(ends, 3) << "three levels or more in seven minutes";
    // The last dialog may still be waiting for its press when the run ends.
    EXPECT_GE(covers, ends - 1) << "each end dialog was answered, the next level came covered";
    std::vector<std::string> all = whats(lines);
    // GameAir is not looked for, as a fresh run starts there; finding the other two shows that
    // play moved through the order.
    EXPECT_NE(std::find(all.begin(), all.end(), "scene GameLand"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "scene GameRotate"), all.end());
}
