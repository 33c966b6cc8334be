#include "ScenarioSupport.h"

#include "platform/device/Device.h"
#include "platform/device/KeyValueStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace scenario;

namespace {

using Trace = std::vector<nlohmann::json>;

bool isEvent(const nlohmann::json& l, std::string_view name) {
    return l["ev"] == "analytics" && l["kind"] == "event" && l["name"] == name;
}

bool isProgression(const nlohmann::json& l, std::string_view status, std::string_view level) {
    return l["ev"] == "analytics" && l["kind"] == "progression" && l["status"] == status &&
           l["name"] == level;
}

// Index of the first line that `match` accepts, from `from` on.
template <class F>
std::optional<size_t> find(const Trace& trace, F match, size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i)
        if (match(trace[i]))
            return i;
    return std::nullopt;
}

std::vector<nlohmann::json> interstitials(const Trace& trace) {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace)
        if (isEvent(l, "AD_Show_Interstitial"))
            out.push_back(l);
    return out;
}

// While the interstitial shown at line `shown` is up, game time stands still; the time scale
// goes back to 1 when it closes, 5 s of real time later.
void expectGameHeldWhileUp(const Trace& trace, size_t shown) {
    std::optional<size_t> held;
    for (size_t i = 0; i <= shown; ++i)
        if (trace[i]["ev"] == "timescale" && trace[i]["value"] == 0.0)
            held = i;
    ASSERT_TRUE(held) << "the time scale went to 0 for the ad";
    EXPECT_EQ(trace[*held]["rt"], trace[shown]["rt"]);
    auto restored = find(
        trace, [](const auto& l) { return l["ev"] == "timescale"; }, shown);
    ASSERT_TRUE(restored);
    EXPECT_EQ(trace[*restored]["value"], 1.0);
    const double up = trace[*restored]["rt"].get<double>() - trace[shown]["rt"].get<double>();
    EXPECT_NEAR(up, 5.0, 0.05);
    for (size_t i = *held; i < *restored; ++i)
        EXPECT_EQ(trace[i]["t"], trace[*held]["t"])
            << "game time moved behind the ad: " << trace[i];
}

}  // namespace

// A fresh install plays level after level with the test network: nothing in the first two
// levels, the banner from the third on, and a level-end interstitial from the fourth level
// number on, with the game held while it is up.
TEST(AdsScenario, FreshInstallMeetsTheBannerAndTheLevelEndInterstitialInTime) {
    auto dir = tempDir("ads-levels");
    auto tracePath = dir / "t.jsonl";
    ASSERT_EQ(run("sim --ads test --autopilot --seconds 260 --data-dir " + (dir / "data").string() +
                      " --trace " + tracePath.string(),
                  dir / "out.log"),
              0)
        << readFile(dir / "out.log");
    const Trace trace = readTrace(tracePath);
    auto third = find(trace, [](const auto& l) { return isProgression(l, "Start", "Level3"); });
    ASSERT_TRUE(third) << "the autopilot reached the third level";
    auto banner = find(trace, [](const auto& l) {
        return l["ev"] == "spawn" && l["template"] == "Ads/TestBanner";
    });
    ASSERT_TRUE(banner);
    EXPECT_LT(*banner, *third) << "the banner comes with the third level";
    auto secondStart =
        find(trace, [](const auto& l) { return isProgression(l, "Start", "Level2"); });
    ASSERT_TRUE(secondStart);
    EXPECT_GT(*banner, *secondStart) << "no banner in the first two levels";

    auto shown = find(trace, [](const auto& l) { return isEvent(l, "AD_Show_Interstitial"); });
    ASSERT_TRUE(shown);
    EXPECT_GT(*shown, *third) << "no interstitial in the first two levels";
    EXPECT_EQ(trace[*shown]["params"], (nlohmann::json{{"source", "level_end"}}));
    auto won = find(trace, [](const auto& l) { return isProgression(l, "Complete", "Level3"); });
    ASSERT_TRUE(won);
    EXPECT_GT(*shown, *won) << "shown at the end of a level";
    expectGameHeldWhileUp(trace, *shown);
    auto next = find(
        trace, [](const auto& l) { return isProgression(l, "Start", "Level4"); }, *shown);
    ASSERT_TRUE(next) << "the next level loads once the ad has closed";
    EXPECT_GE(trace[*next]["rt"].get<double>(), trace[*shown]["rt"].get<double>() + 5);
}

// A player at level number 3 leaves the game for 61 s: on return one "weakup" interstitial
// shows 0.3 s later. After 59 s none does.
TEST(AdsScenario, ReturnAfterAMinuteShowsOneWeakupInterstitial) {
    struct Case {
        int back;
        bool shows;
    };
    for (const Case c : {Case{69, true}, Case{67, false}}) {
        SCOPED_TRACE(c.back);
        auto dir = tempDir("ads-weakup-" + std::to_string(c.back));
        std::filesystem::create_directories(dir / "data");
        gs::KeyValueStore(dir / "data" / gs::Device::storeFile).setInt("current_level", 3);
        {
            std::ofstream script(dir / "input.txt");
            script << "8 pause\n" << c.back << " resume\n";
        }
        auto tracePath = dir / "t.jsonl";
        ASSERT_EQ(
            run("sim --ads test --autopilot --seconds 20 --input " + (dir / "input.txt").string() +
                    " --data-dir " + (dir / "data").string() + " --trace " + tracePath.string(),
                dir / "out.log"),
            0)
            << readFile(dir / "out.log");
        const Trace trace = readTrace(tracePath);
        const auto shown = interstitials(trace);
        ASSERT_EQ(shown.size(), c.shows ? 1u : 0u);
        // The game did not step in the background: no line falls inside the absence.
        for (const auto& l : trace) {
            const double rt = l["rt"].get<double>();
            EXPECT_FALSE(rt > 8.05 && rt < c.back - 0.05) << l;
        }
        if (!c.shows)
            continue;
        EXPECT_EQ(shown[0]["params"], (nlohmann::json{{"source", "weakup"}}));
        EXPECT_NEAR(shown[0]["rt"].get<double>(), c.back + 0.3, 0.05);
        // The pause panel the absence opened keeps the game waiting behind the ad: game time
        // stands still while it is up, and its close gives back the paused time scale.
        auto at = find(trace, [](const auto& l) { return isEvent(l, "AD_Show_Interstitial"); });
        ASSERT_TRUE(at);
        const double shownAt = trace[*at]["rt"].get<double>();
        for (size_t i = *at; i < trace.size(); ++i) {
            const double rt = trace[i]["rt"].get<double>();
            if (rt < shownAt + 5 - 0.05) {
                EXPECT_EQ(trace[i]["t"], trace[*at]["t"]) << trace[i];
            }
            if (trace[i]["ev"] == "timescale" && rt < shownAt + 5 + 0.05) {
                EXPECT_EQ(trace[i]["value"], 0.0) << "the panel is still up: " << trace[i];
            }
        }
    }
}

TEST(AdsScenario, UnknownAdNetworkIsABadArgument) {
    auto dir = tempDir("ads-bad");
    EXPECT_EQ(run("sim --seconds 1 --ads elsewhere", dir / "out.log"), 2);
    EXPECT_NE(readFile(dir / "out.log").find("--ads"), std::string::npos);
}
