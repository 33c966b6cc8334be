/*
 * Sends progression and custom events through Analytics and checks the two places they reach: the
 * trace, at once, and analytics.jsonl, once initialize has run. The fixture's trace recorder
 * collects records in memory, while lines() reads the file back as parsed JSON. Within a test the
 * data folder stays the same, so a second Analytics over the same Files adds to what the first one
 * wrote.
 */
#include "platform/device/Analytics.h"

#include "platform/core/Trace.h"
#include "platform/device/Files.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace gs {
namespace {

// Parses one JSON object per line and drops its time after checking that it is there, since the
// value changes from run to run. ordered_json keeps the key order, so dump() comparisons also
// check the order of fields. A missing file gives an empty list.
std::vector<nlohmann::ordered_json> lines(const Files& files, std::string_view file) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(files.readText(file).text.value_or(""));
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::ordered_json::parse(line);
        EXPECT_TRUE(j.contains("time"));
        j.erase("time");
        out.push_back(std::move(j));
    }
    return out;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace::setRecorder([this](std::string_view ev, nlohmann::json f) {
            if (ev == "analytics")
                traced.push_back(std::move(f));
        });
    }
    // The recorder captures this, so it must go before the fixture and its traced list do.
    void TearDown() override { trace::clearRecorder(); }

    test::TempFolder folder;
    Files files{folder.path()};
    std::vector<nlohmann::json> traced;
};

TEST_F(AnalyticsTest, ProgressionAndEventsGoToTheFileAndTheTrace) {
    Analytics analytics(files);
    analytics.initialize();
    analytics.progression(ProgressionStatus::Start, "Level1");
    analytics.progression(ProgressionStatus::Complete, "Level1");
    analytics.progression(ProgressionStatus::Fail, "Level2");
    analytics.event("AD_Show_Interstitial", {{"source", "pause"}, {"level", "3"}});

    auto written = lines(files, "analytics.jsonl");
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].dump(), R"({"kind":"progression","status":"Start","name":"Level1"})");
    EXPECT_EQ(written[1]["status"], "Complete");
    EXPECT_EQ(written[2]["status"], "Fail");
    EXPECT_EQ(written[2]["name"], "Level2");
    // Parameters keep the order the game gave them in.
    EXPECT_EQ(
        written[3].dump(),
        R"({"kind":"event","name":"AD_Show_Interstitial","params":{"source":"pause","level":"3"}})");

    ASSERT_EQ(traced.size(), 4u);
    // The trace record has all four fields even when empty, whereas the file line leaves out
    // params for this progression and status for the event.
    EXPECT_EQ(traced[0], (nlohmann::json{{"kind", "progression"},
                                         {"status", "Start"},
                                         {"name", "Level1"},
                                         {"params", nlohmann::json::object()}}));
    EXPECT_EQ(traced[3], (nlohmann::json{{"kind", "event"},
                                         {"status", ""},
                                         {"name", "AD_Show_Interstitial"},
                                         {"params", {{"source", "pause"}, {"level", "3"}}}}));
}

TEST_F(AnalyticsTest, EventsBeforeInitialiseAreWrittenOnceItRuns) {
    Analytics analytics(files);
    analytics.progression(ProgressionStatus::Start, "Level1");
    EXPECT_FALSE(files.exists("analytics.jsonl"));
    // The trace gets the early event at once; the file gets it when initialize runs, ahead of
    // later events.
    EXPECT_EQ(traced.size(), 1u);
    analytics.initialize();
    analytics.event("AD_Show_RewardVideo", {{"source", "revive"}});
    auto written = lines(files, "analytics.jsonl");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["name"], "Level1");
    EXPECT_EQ(written[1]["name"], "AD_Show_RewardVideo");
}

TEST_F(AnalyticsTest, EventsAppendAcrossRuns) {
    {
        Analytics first(files);
        first.initialize();
        first.progression(ProgressionStatus::Start, "Level1");
    }
    Analytics second(files);
    second.initialize();
    second.progression(ProgressionStatus::Start, "Level2");
    auto written = lines(files, "analytics.jsonl");
    // Two lines prove that the new instance appended instead of starting the file over.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1]["name"], "Level2");
}

}  // namespace
}  // namespace gs
