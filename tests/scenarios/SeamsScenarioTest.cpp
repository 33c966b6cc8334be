// Where two parts of the game meet: the end dialogs and the back key, the ads over the dialogs
// and the levels, the remote level order and the scenes of the build. Each case plays the
// whole game headless through an input script and reads what the trace says happened.

#include "ScenarioSupport.h"

#include "platform/device/Device.h"
#include "platform/device/KeyValueStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace scenario;

namespace {

using Trace = std::vector<nlohmann::json>;

struct Run {
    std::string args;
    std::string input = "";
    std::string remoteData = "";
    std::optional<int> level = std::nullopt;
};

Trace simulate(const std::string& name, const Run& r) {
    auto dir = tempDir("seams-" + name);
    std::filesystem::create_directories(dir / "data" / "data");
    std::string extra;
    if (!r.input.empty()) {
        std::ofstream(dir / "input.txt") << r.input;
        extra += " --input " + (dir / "input.txt").string();
    }
    if (!r.remoteData.empty())
        std::ofstream(dir / "data" / "data" / "remote.data") << r.remoteData;
    if (r.level)
        gs::KeyValueStore(dir / "data" / gs::Device::storeFile).setInt("current_level", *r.level);
    const int code = run("sim " + r.args + extra + " --data-dir " + (dir / "data").string() +
                             " --trace " + (dir / "t.jsonl").string(),
                         dir / "out.log");
    EXPECT_EQ(code, 0) << readFile(dir / "out.log");
    return readTrace(dir / "t.jsonl");
}

bool isProgression(const nlohmann::json& l, std::string_view status) {
    return l["ev"] == "analytics" && l["kind"] == "progression" && l["status"] == status;
}

bool isEvent(const nlohmann::json& l, std::string_view name) {
    return l["ev"] == "analytics" && l["kind"] == "event" && l["name"] == name;
}

bool isLog(const nlohmann::json& l, std::string_view start) {
    return l["ev"] == "log" && l["text"].get<std::string>().starts_with(start);
}

// The scene loads and progression events, in order: "scene GameAir", "Start Level1", ...
std::vector<std::string> flow(const Trace& trace) {
    std::vector<std::string> out;
    for (const auto& l : trace) {
        if (l["ev"] == "scene")
            out.push_back("scene " + l["name"].get<std::string>());
        else if (l["ev"] == "analytics" && l["kind"] == "progression")
            out.push_back(l["status"].get<std::string>() + " " + l["name"].get<std::string>());
    }
    return out;
}

template <class F>
size_t count(const Trace& trace, F match) {
    size_t n = 0;
    for (const auto& l : trace)
        n += match(l) ? 1 : 0;
    return n;
}

template <class F>
std::optional<size_t> find(const Trace& trace, F match, size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i)
        if (match(trace[i]))
            return i;
    return std::nullopt;
}

// From the splash: through the gate of the first air level at 2.5 s, then no steering under a
// sky of missile carriers whose missiles hit ten times as hard; the fail dialog is up by 20 s.
const std::string kGateFromSplash = "2.5 down 640 360\n2.55 up 640 360\n";
const std::string kDeadlySky =
    R"({"difficulty": [{"missileShare": 1, "damage": 10, "fireRate": 3}]})";

}  // namespace

// The back key on an end dialog takes the level's way on, as its main button does: next after
// a win, retry after a loss. Closing the dialog would leave the finished level with none.
TEST(SeamsScenario, TheBackKeyOnAnEndDialogTakesTheWayOn) {
    const Trace won =
        simulate("back-win", {.args = "--scene GameLand --seconds 17", .input = "14.5 back\n"});
    EXPECT_EQ(flow(won),
              (std::vector<std::string>{"scene GameLand", "Start Level1", "Complete Level1",
                                        "scene GameLand", "Start Level2"}));
    const Trace lost = simulate(
        "back-fail",
        {.args = "--seconds 27", .input = kGateFromSplash + "23 back\n", .remoteData = kDeadlySky});
    EXPECT_EQ(flow(lost),
              (std::vector<std::string>{"scene Splash", "scene Loading", "scene GameAir",
                                        "Start Level1", "scene GameAir", "Start Level1",
                                        "Fail Level1", "scene GameAir", "Start Level1"}));
}

// While a full-screen ad is up the back key is not the dialog's beneath it: the win dialog
// still loads the next level when the level-end interstitial closes, the fail dialog still
// skips the level when the rewarded video has been watched.
TEST(SeamsScenario, TheBackKeyUnderAFullScreenAdLeavesTheDialogBeneathAlone) {
    // Level number 4 is a ground level; the interstitial is due at once.
    const Trace interstitial =
        simulate("back-interstitial", {.args = "--ads test --seconds 24",
                                       .input = "16 click DialogWin/Panel/Next\n17 back\n",
                                       .remoteData = R"({"interstitial_time_interval": 0})",
                                       .level = 4});
    auto shown =
        find(interstitial, [](const auto& l) { return isEvent(l, "AD_Show_Interstitial"); });
    ASSERT_TRUE(shown);
    auto next = find(
        interstitial, [](const auto& l) { return l["ev"] == "scene" && l["name"] == "GameRotate"; },
        *shown);
    ASSERT_TRUE(next) << "the next level came once the ad had closed";
    EXPECT_GE(interstitial[*next]["rt"].get<double>(), 21.0);

    const Trace video = simulate(
        "back-video", {.args = "--ads test --seconds 40",
                       .input = kGateFromSplash + "23 click DialogFail/Panel/SkipLevel\n25 back\n",
                       .remoteData = kDeadlySky,
                       .level = 3});
    ASSERT_TRUE(find(video, [](const auto& l) { return isEvent(l, "AD_Show_RewardVideo"); }));
    const std::vector<std::string> lines = flow(video);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Start Level5"), lines.end())
        << "the watched video skipped level 4";
    EXPECT_EQ(count(video, [](const auto& l) { return isProgression(l, "Fail"); }), 1u);
}

// An order entry whose scene is not in the build is skipped with one error line; an order
// with no playable entry is the default one. The game never waits on a scene that cannot load.
TEST(SeamsScenario, AnOrderEntryWithNoSceneIsSkipped) {
    struct Case {
        const char* order;
        std::vector<std::string> scenes;
        size_t errors;
    };
    const std::vector<Case> cases = {
        {R"(["Foo", "Land"])", {"Splash", "Loading", "GameLand", "GameLand"}, 1},
        {R"(["Land", "Foo"])", {"Splash", "Loading", "GameLand", "GameLand"}, 1},
        {R"(["Foo", "Bar"])", {"Splash", "Loading", "GameAir"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // The ground level is won at its win time; next is pressed on its win dialog.
        const Trace trace =
            simulate("order", {.args = "--seconds 20",
                               .input = "17 click DialogWin/Panel/Next\n",
                               .remoteData = std::string(R"({"levelOrder": )") + c.order + "}"});
        std::vector<std::string> scenes;
        for (const auto& l : trace)
            if (l["ev"] == "scene")
                scenes.push_back(l["name"]);
        // The air level reloads itself behind its gate, a ground level has none.
        if (c.scenes.back() == "GameAir")
            scenes.resize(std::min<size_t>(scenes.size(), 3));
        EXPECT_EQ(scenes, c.scenes);
        EXPECT_EQ(
            count(trace,
                  [](const auto& l) { return isLog(l, "levelOrder:") && l["level"] == "error"; }),
            c.errors);
    }
}

// Without an ad network (`--ads none`, the default) the fail dialog's video button is not
// shown: no video could ever fill it, and a spinner that waits for good tells the player a lie.
TEST(SeamsScenario, WithoutAnAdNetworkTheSkipLevelButtonIsNotShown) {
    const Trace none =
        simulate("skip-none", {.args = "--seconds 25",
                               .input = kGateFromSplash + "23 click DialogFail/Panel/SkipLevel\n",
                               .remoteData = kDeadlySky});
    ASSERT_TRUE(find(none, [](const auto& l) { return isProgression(l, "Fail"); }));
    EXPECT_TRUE(find(none, [](const auto& l) {
        return isLog(l, "ui click: no active object at 'DialogFail/Panel/SkipLevel'");
    }));
}

// A level that is won cannot also be lost. With a single missile carrier whose missile hits
// four times as hard, the guns held down and no steering, the missile can still be in the air
// when the carrier is shot down; it used to bring the aircraft down behind the win dialog, open
// the fail dialog over it and report the loss of the level after, never played.
TEST(SeamsScenario, AWonLevelHasOneEndWhateverIsStillInTheAir) {
    auto dir = tempDir("seams-won-once");
    std::ofstream(dir / "input.txt") << "0.3 down 640 360\n0.35 up 640 360\n0.6 down 640 360\n";
    int won = 0;
    for (int seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto data = dir / ("data" + std::to_string(seed));
        std::filesystem::create_directories(data / "data");
        std::ofstream(data / "data" / "remote.data")
            << R"({"difficulty": [{"enemies": 1, "inSky": 1, "missileShare": 1, "damage": 4}]})";
        ASSERT_EQ(run("sim --scene GameAir --seconds 40 --seed " + std::to_string(seed) +
                          " --input " + (dir / "input.txt").string() + " --data-dir " +
                          data.string() + " --trace " + (dir / "t.jsonl").string(),
                      dir / "out.log"),
                  0)
            << readFile(dir / "out.log");
        const Trace trace = readTrace(dir / "t.jsonl");
        const size_t wins =
            count(trace, [](const auto& l) { return isProgression(l, "Complete"); });
        const size_t losses = count(trace, [](const auto& l) { return isProgression(l, "Fail"); });
        EXPECT_LE(wins + losses, 1u) << "one end per level";
        EXPECT_LE(count(trace,
                        [](const auto& l) {
                            return l["ev"] == "spawn" && (l["template"] == "Dialogs/win" ||
                                                          l["template"] == "Dialogs/fail");
                        }),
                  1u);
        won += static_cast<int>(wins);
    }
    EXPECT_GT(won, 0) << "some seeds win the level, so the case is played";
}

// A full-screen ad holds game time and the music until it closes, whatever loads beneath it:
// here the player leaves while the cover closes for the next level, comes back after a minute,
// and the level loads under the "weakup" interstitial that the return brings.
TEST(SeamsScenario, ASceneLoadedUnderAnAdWaitsForItsClose) {
    const Trace trace = simulate("load-under-ad",
                                 {.args = "--ads test --seconds 20",
                                  .input = "16 click DialogWin/Panel/Next\n16.1 pause\n80 resume\n",
                                  .level = 4});
    auto shown = find(trace, [](const auto& l) { return isEvent(l, "AD_Show_Interstitial"); });
    ASSERT_TRUE(shown);
    auto loaded = find(
        trace, [](const auto& l) { return l["ev"] == "scene" && l["name"] == "GameRotate"; },
        *shown);
    ASSERT_TRUE(loaded) << "the next level loaded while the ad was up";
    const double shownAt = trace[*shown]["rt"].get<double>();
    const double gameTime = trace[*shown]["t"].get<double>();
    for (size_t i = *shown; i < trace.size(); ++i) {
        const auto& l = trace[i];
        if (l["rt"].get<double>() > shownAt + 5 - 0.05)
            break;
        EXPECT_EQ(l["t"].get<double>(), gameTime) << "game time ran behind the ad: " << l;
        EXPECT_NE(l["ev"], "timescale") << l;
        EXPECT_NE(l["ev"], "music") << "the music waits for the close: " << l;
    }
    auto resumed = find(
        trace, [](const auto& l) { return l["ev"] == "music" && l["op"] == "resume"; }, *shown);
    ASSERT_TRUE(resumed);
    EXPECT_NEAR(trace[*resumed]["rt"].get<double>(), shownAt + 5, 0.05);
}

// The pause panel's hold on the music outlives an ad's: a "weakup" interstitial over the panel
// that the absence opened gives the music back only when the panel is resumed.
TEST(SeamsScenario, TheMusicWaitsForThePausePanelAfterAnAdOverIt) {
    const Trace trace = simulate(
        "panel-under-ad", {.args = "--ads test --unscaled --seconds 80",
                           .input = "8 pause\n69 resume\n77 click DialogPause/Panel/Resume\n",
                           .level = 3});
    auto shown = find(trace, [](const auto& l) { return isEvent(l, "AD_Show_Interstitial"); });
    ASSERT_TRUE(shown);
    std::vector<double> resumes;
    for (size_t i = *shown; i < trace.size(); ++i)
        if (trace[i]["ev"] == "music" && trace[i]["op"] != "pause")
            resumes.push_back(trace[i]["rt"].get<double>());
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_NEAR(resumes[0], 77, 0.05) << "with the panel's resume button, not the ad's close";
}

// The sight follows the screen: a window resized mid-level moves the reticle to the new
// centre, and the sight ray and the guns go with it. On autopilot the resized level plays as the
// one left alone, shot for shot, where the ray stayed at the old centre and hardly fired.
TEST(SeamsScenario, TheSightFollowsAResizedScreen) {
    auto bullets = [](const Trace& trace) {
        return count(trace, [](const auto& l) {
            return l["ev"] == "spawn" && l["template"] == "Combat/PlayerBullet";
        });
    };
    const Trace alone =
        simulate("sight-alone", {.args = "--scene GameAir --autopilot --seconds 40"});
    const Trace resized = simulate(
        "sight-resized",
        {.args = "--scene GameAir --autopilot --seconds 40", .input = "1 screen 1920 1080\n"});
    ASSERT_GT(bullets(alone), 50u);
    EXPECT_EQ(bullets(resized), bullets(alone));
    EXPECT_EQ(count(resized, [](const auto& l) { return isProgression(l, "Complete"); }),
              count(alone, [](const auto& l) { return isProgression(l, "Complete"); }));
}

// Interstitials come with levels won, not with retries: a player who loses and retries again
// and again meets one only once the interval since the last (90 s) has passed, where every
// second try used to bring one.
TEST(SeamsScenario, RetriesAloneBringAnInterstitialOnlyOnceTheIntervalHasPassed) {
    std::string input;
    for (int i = 0; i < 200; ++i) {
        const std::string t = std::to_string(2.5 + i);
        input += t + " down 640 360\n" + t + " up 640 360\n" + std::to_string(3.0 + i) +
                 " click DialogFail/Panel/Retry\n";
    }
    const Trace trace = simulate(
        "retries",
        {.args = "--ads test --seconds 200", .input = input, .remoteData = kDeadlySky, .level = 3});
    EXPECT_EQ(count(trace, [](const auto& l) { return isProgression(l, "Complete"); }), 0u);
    ASSERT_GE(count(trace, [](const auto& l) { return isProgression(l, "Fail"); }), 4u)
        << "enough retries to have met an interstitial every second one";
    double last = 0;
    for (const auto& l : trace) {
        if (!isEvent(l, "AD_Show_Interstitial"))
            continue;
        const double rt = l["rt"].get<double>();
        EXPECT_GE(rt - last, 90.0) << l;
        last = rt + 5;
    }
}
