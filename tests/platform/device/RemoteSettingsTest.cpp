/*
 * Checks RemoteSettings with a real file in a temporary folder and a real HTTP server on the
 * loopback address. A test writes remote_settings.json, sets what the server will answer, and
 * calls start(), after which lookups use the file's values. With a URL a fetch is also begun, and
 * runUntilIdle() has to poll the client until the answer is in. Listeners then get the outcome,
 * and a good answer replaces both the values in use and the file.
 */
#include "platform/device/RemoteSettings.h"

#include "platform/core/Log.h"
#include "platform/device/Files.h"
#include "platform/device/HttpClient.h"
#include "tests/platform/device/LoopbackServer.h"
#include "tests/platform/device/TempFolder.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

using namespace std::chrono_literals;

// The arguments of one listener call, comparable so that a whole list can be checked at once.
// {true, true, 200} is an answer with new values, {true, false, 200} one equal to what was there,
// and {false, false, 200} one that arrived but could not be used.
struct Refresh {
    bool updated;
    bool changed;
    int status;
    bool operator==(const Refresh&) const = default;
};

class RemoteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler runs on a server thread and reads `answer` and `answerStatus` at each
        // request, so a test may change them between requests but not while one is under way. The
        // route is added before start(), as LoopbackServer asks.
        server.routes().Get("/settings", [this](const httplib::Request&, httplib::Response& res) {
            res.status = answerStatus;
            res.set_content(answer, "application/json");
        });
        server.start();
    }

    // An empty URL means that no server is asked, which leaves the file and the defaults.
    RemoteSettings make(std::string url = "") {
        return RemoteSettings(files, http, RemoteSettings::Options{.url = std::move(url)});
    }
    // Gives up quietly after 10 seconds, so a request that never ends shows as a failed check in
    // the test and not as a hang.
    void runUntilIdle() {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (http.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(1ms);
        }
    }

    test::TempFolder folder;
    Files files{folder.path()};
    test::LoopbackServer server;
    HttpClient http;  // after the server, so its kept-alive connections close first
    // The opposite of the default true that tests pass to getBool(), so reading false proves that
    // a stored value was used.
    std::string answer = "{\"ads\": false}";
    int answerStatus = 200;
};

TEST_F(RemoteSettingsTest, WithoutFileOrServerEveryLookupGivesItsDefault) {
    auto settings = make();
    settings.start();
    EXPECT_TRUE(settings.getBool("ads", true));
    EXPECT_FALSE(settings.getBool("ads", false));
    EXPECT_FALSE(settings.refreshing());
}

TEST_F(RemoteSettingsTest, FileValuesAreUsedAndOnlyBooleansCount) {
    files.writeText("remote_settings.json", R"({"ads": false, "banner": true, "count": 0,
                                               "name": "x"})");
    auto settings = make();
    settings.start();
    EXPECT_FALSE(settings.getBool("ads", true));
    EXPECT_TRUE(settings.getBool("banner", false));
    // The 0 is not taken as false, nor the "x" below as true: each default is the opposite of what
    // a conversion would give.
    EXPECT_TRUE(settings.getBool("count", true));
    EXPECT_FALSE(settings.getBool("name", false));
    EXPECT_TRUE(settings.getBool("missing", true));
}

TEST_F(RemoteSettingsTest, AValueOfTheWrongTypeIsSaidOncePerKey) {
    files.writeText("remote_settings.json", R"({"ads": "no", "banner": 1, "fine": true})");
    log::Capture capture;
    auto settings = make();
    settings.start();
    // Three rounds of lookups, so a message logged at each lookup would be counted three times and
    // not once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(settings.getBool("ads", true));
        EXPECT_FALSE(settings.getBool("banner", false));
        EXPECT_TRUE(settings.getBool("fine", false));
    }
    EXPECT_EQ(capture.count("Remote setting \"ads\" is not true or false; the default is used"),
              1u);
    EXPECT_EQ(capture.count("Remote setting \"banner\" is not true or false; the default is used"),
              1u);
    EXPECT_EQ(capture.count("Remote setting \"fine\""), 0u);
}

TEST_F(RemoteSettingsTest, FileNestedTooDeeplyLogsAndGivesDefaults) {
    // "ads" is well formed and comes before the deep part, yet its false must not be used: the
    // file is taken whole or not at all.
    files.writeText("remote_settings.json", "{\"ads\": false, \"x\": " + test::deepJson(300) + "}");
    log::Capture capture;
    auto settings = make();
    settings.start();
    EXPECT_TRUE(settings.getBool("ads", true));
    EXPECT_EQ(capture.count("Remote settings from remote_settings.json are nested deeper than 256 "
                            "levels; keeping the defaults"),
              1u);
}

TEST_F(RemoteSettingsTest, MalformedFileLogsAndGivesDefaults) {
    // The second and third are valid JSON but not objects, and are refused with the same message
    // as the truncated and the empty text.
    const char* bad[] = {"{\"ads\": fal", "[true]", "\"ads\"", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        files.writeText("remote_settings.json", text);
        log::Capture capture;
        auto settings = make();
        settings.start();
        EXPECT_TRUE(settings.getBool("ads", true));
        EXPECT_EQ(capture.count("are not a JSON object; keeping the defaults"), 1u);
    }
}

TEST_F(RemoteSettingsTest, FileLargerThanAServerAnswerMayBeIsNotRead) {
    const size_t cap = http.settings().maxBodyBytes;
    struct Case {
        size_t size;
        bool read;
    };
    for (Case c : {Case{cap, true}, {cap + 1, false}, {cap * 8, false}}) {
        SCOPED_TRACE(c.size);
        std::string text = R"({"ads": false, "pad": ")";
        // Pads to the exact size: the text so far is 23 bytes and the closing quote and brace are
        // 2, so a size of 1000 takes 975 of padding.
        text += std::string(c.size - text.size() - 2, 'x') + "\"}";
        ASSERT_EQ(text.size(), c.size);
        files.writeText("remote_settings.json", text);
        log::Capture capture;
        auto settings = make();
        settings.start();
        // A file that was read gives its false, and one that was not gives the default true, hence
        // the negation.
        EXPECT_EQ(settings.getBool("ads", true), !c.read);
        EXPECT_EQ(capture.count("Remote settings file remote_settings.json could not be read: "
                                "larger than " +
                                std::to_string(cap) + " bytes"),
                  c.read ? 0u : 1u);
    }
}

TEST_F(RemoteSettingsTest, ServerAnswerReplacesValuesNotifiesAndIsKeptForNextRun) {
    files.writeText("remote_settings.json", R"({"ads": true})");
    auto settings = make(server.url("/settings"));
    std::vector<Refresh> refreshes;
    settings.addRefreshListener([&](bool updated, bool changed, int status) {
        refreshes.push_back({updated, changed, status});
    });
    settings.start();
    EXPECT_TRUE(settings.getBool("ads", true));  // the file, until the answer comes
    EXPECT_TRUE(settings.refreshing());
    runUntilIdle();
    EXPECT_FALSE(settings.getBool("ads", true));
    EXPECT_EQ(refreshes, (std::vector<Refresh>{{true, true, 200}}));

    settings.refresh();
    runUntilIdle();
    EXPECT_EQ(refreshes.back(), (Refresh{true, false, 200}));

    // Has no URL, so its false can come only from the file, which held true until the server's
    // answer was saved over it.
    auto nextRun = make();
    nextRun.start();
    EXPECT_FALSE(nextRun.getBool("ads", true));
}

TEST_F(RemoteSettingsTest, FailedOrMalformedAnswerKeepsWhatWasThere) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* logLine;
    };
    // The 404 carries a valid body with the opposite value, so it would show if the status were
    // ignored.
    const Case cases[] = {
        {"404", 404, "{\"ads\": true}", "Remote settings could not be fetched from"},
        {"malformed", 200, "<html>oops</html>", "are not a JSON object; keeping the defaults"},
        // Under the size cap, and once deep enough to run the stack out when compared with
        // the file's values and written over it.
        {"nested 100,000 deep", 200, test::deepJson(100000),
         "are nested deeper than 256 levels; keeping the defaults"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that none starts from what an earlier one left.
        files.writeText("remote_settings.json", R"({"ads": false})");
        answerStatus = c.status;
        answer = c.body;
        auto settings = make(server.url("/settings"));
        std::vector<Refresh> refreshes;
        settings.addRefreshListener([&](bool updated, bool changed, int status) {
            refreshes.push_back({updated, changed, status});
        });
        log::Capture capture;
        settings.start();
        runUntilIdle();
        EXPECT_FALSE(settings.getBool("ads", true));
        EXPECT_EQ(refreshes, (std::vector<Refresh>{{false, false, c.status}}));
        EXPECT_EQ(capture.count(c.logLine), 1u);
        EXPECT_EQ(files.readText("remote_settings.json").text, R"({"ads": false})");
    }
}

TEST_F(RemoteSettingsTest, RemovedListenerIsNotTold) {
    auto settings = make(server.url("/settings"));
    int told = 0;
    auto id = settings.addRefreshListener([&](bool, bool, int) { ++told; });
    settings.removeRefreshListener(id);
    settings.start();
    runUntilIdle();
    EXPECT_EQ(told, 0);
    // Shows that the answer did arrive, so the count of 0 is due to the removal and not to a
    // refresh that never happened.
    EXPECT_FALSE(settings.getBool("ads", true));
}

}  // namespace
}  // namespace gs
