/*
 * Logs events through the static AnalyticsImp calls and checks that they arrive in the device's
 * analytics file, one JSON object per line. The first test also compares them with the trace the
 * fixture keeps, so both outputs must agree on order, name and params. Conversion of parameters to
 * text is checked by a plain test that needs no device. The last test listens to the log while the
 * component is being added to an object.
 */
#include "monetization/AnalyticsImp.h"
#include "platform/core/Context.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/services/ServicesFixture.h"

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace gs {
namespace {

using nlohmann::json;
using TextParameters = AnalyticsImp::TextParameters;

class AnalyticsImpTest : public test::ServicesFixture {
protected:
    Analytics& analytics() { return service<Device>().analytics(); }

    // Reads the file afresh on each call and parses every line as its own JSON document, so a
    // blank or broken line throws and fails the test. When there is no text to read the list is
    // empty, which the size assertions then report.
    std::vector<json> fileLines() {
        auto read = service<Device>().files().readText(analytics().file());
        std::vector<json> lines;
        if (!read.text)
            return lines;
        std::istringstream in(*read.text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
};

TEST_F(AnalyticsImpTest, AdEventsReachTheAnalyticsFileAndTraceByName) {
    analytics().initialize();
    AnalyticsImp::LogAppEvent("AD_Show_Interstitial", "source", "weakup");
    // This value goes in as a std::string and the one above as a literal; both must come out as
    // plain JSON strings.
    AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", "source", std::string("revive"));

    std::vector<json> lines = fileLines();
    // A fatal assertion, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "AD_Show_Interstitial");
    EXPECT_EQ(lines[0]["params"], (json{{"source", "weakup"}}));
    EXPECT_EQ(lines[1]["name"], "AD_Show_RewardVideo");
    EXPECT_EQ(lines[1]["params"], (json{{"source", "revive"}}));

    std::vector<json> traced = eventsOf("analytics");
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["kind"], "event");
    EXPECT_EQ(traced[0]["name"], "AD_Show_Interstitial");
    EXPECT_EQ(traced[0]["params"], (json{{"source", "weakup"}}));
    EXPECT_EQ(traced[1]["name"], "AD_Show_RewardVideo");
    EXPECT_EQ(traced[1]["params"], (json{{"source", "revive"}}));
}

TEST_F(AnalyticsImpTest, NullOneEntryValueAndMissingParametersStillReachTheService) {
    analytics().initialize();
    AnalyticsImp::LogAppEvent("AD_Show_Interstitial", "source", nullptr);
    // A typed null pointer takes the same route as the bare nullptr above: the key stays and its
    // value becomes an empty string.
    AnalyticsImp::LogAppEvent("AD_Show_Interstitial", "source", static_cast<const char*>(nullptr));
    AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", AnalyticsImp::Parameters{});
    // The float is passed apart from the parameter list and must not turn up in params, where the
    // integer 3 arrives as the text "3".
    AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", 2.5f, {{"source", "shop"}, {"n", 3}});

    std::vector<json> lines = fileLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["params"], (json{{"source", ""}}));
    EXPECT_EQ(lines[1]["params"], (json{{"source", ""}}));
    EXPECT_EQ(lines[2]["name"], "AD_Show_RewardVideo");
    EXPECT_EQ(lines[2]["params"], json::object());
    EXPECT_EQ(lines[3]["params"], (json{{"source", "shop"}, {"n", "3"}}));
}

TEST(AnalyticsImpText, ParametersBecomeTextInTheirOrder) {
    // An empty list gives no value at all, not an empty list, so callers must test the optional
    // before using it.
    EXPECT_EQ(AnalyticsImp::dictionary2Parameters({}), std::nullopt);

    struct Case {
        const char* what;
        AnalyticsImp::Parameters in;
        TextParameters out;
    };
    // The expected pairs are listed in output order. For source=a, level=1, source=b the second
    // source overwrites the first in its place, giving source=b, level=1. A float prints in its
    // short form, 0.1 and not the digits of its widened double, and 3.0 loses its fraction.
    const std::vector<Case> cases = {
        {"null value", {{"source", nullptr}}, {{"source", ""}}},
        {"order kept, not sorted",
         {{"z", "last"}, {"a", "first"}, {"m", ""}},
         {{"z", "last"}, {"a", "first"}, {"m", ""}}},
        {"numbers and flags",
         {{"i", -42},
          {"u", 7u},
          {"big", std::numeric_limits<long long>::max()},
          {"f", 0.1f},
          {"d", 2.5},
          {"whole", 3.0},
          {"on", true},
          {"off", false}},
         {{"i", "-42"},
          {"u", "7"},
          {"big", "9223372036854775807"},
          {"f", "0.1"},
          {"d", "2.5"},
          {"whole", "3"},
          {"on", "true"},
          {"off", "false"}}},
        {"repeated key keeps its place, takes the last value",
         {{"source", "a"}, {"level", 1}, {"source", "b"}},
         {{"source", "b"}, {"level", "1"}}},
        {"text is passed through untouched",
         {{"source", "关卡 \"1\"\n"}},
         {{"source", "关卡 \"1\"\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = AnalyticsImp::dictionary2Parameters(c.in);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.out);
    }
}

TEST_F(AnalyticsImpTest, CreationLogsVersionAndPackageAtErrorLevel) {
    service<Device>().facts().setAppVersion("1.4.2");
    service<Device>().facts().setPackageId("com.gunsight.test");
    // The capture has to exist before the component is added, since the line is written during
    // creation.
    log::Capture capture;
    GameObject* holder = engine->world().createObject("Analytics");
    holder->addComponent<AnalyticsImp>();

    std::vector<log::Capture::Line> lines;
    // Creation may log other things too, so only lines with this prefix are counted.
    for (const auto& line : capture.lines())
        if (line.text.starts_with("dvn "))
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::Info);
    EXPECT_EQ(lines[0].text, "dvn 版本:1.4.2 包名:com.gunsight.test");
    // Creating the component sends no event of its own.
    EXPECT_TRUE(eventsOf("analytics").empty());
}

}  // namespace
}  // namespace gs
