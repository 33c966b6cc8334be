/*
 * Checks that a load through NetManager ends in exactly one callback, with the body on success and
 * no value on failure, time-out or destruction of the manager. Requests go to a small server on
 * this machine, running beside the test, while results are handed over as the test steps engine
 * frames. Time limits follow the frame time passed to the engine, so a test can reach them in far
 * less real time. Further frames after a result would reveal a second callback.
 */
#include "platform/core/Context.h"
#include "services/NetManager.h"

#include "platform/app/HostServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/device/LoopbackServer.h"
#include "tests/services/ServicesFixture.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gs {
namespace {

using namespace std::chrono_literals;
using Result = std::optional<std::string>;

class NetManagerTest : public test::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The routes are set up before start(), since the server's handler tables are not meant to
        // change while it is serving.
        server.routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"levelOrder": ["Land"]})", "application/json");
        });
        server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer for up to 300 × 10 ms, about 3 s, unless a test releases it sooner.
            for (int i = 0; i < 300 && !released; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
            // Set inside the handler, before the answer has gone out, so a test that sees it must
            // still leave time for the answer to arrive.
            answered = true;
        });
        server.start();
    }
    void TearDown() override {
        // Comes first so that a request still held in /slow ends at once and does not delay the
        // shutdown.
        released = true;
        ServicesFixture::TearDown();
    }

    // Keeps a reference to `results`, so the vector has to outlive the load it is passed to.
    NetManager::Finish into(std::vector<Result>& results) {
        return [&results](Result r) { results.push_back(std::move(r)); };
    }
    // Frames of `frameSeconds` until `done` holds or 10 s of real time pass.
    template <class F>
    void runUntil(F&& done, double frameSeconds = 1.0 / 60) {
        // Real time, independent of the frame length, so a load that never finishes ends the wait.
        // Running out is not reported here; the caller's own checks have to notice it.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine->frame(frameSeconds);
            std::this_thread::sleep_for(1ms);
        }
    }
    size_t errorLines(const log::Capture& log) {
        size_t n = 0;
        for (const auto& line : log.lines())
            n += line.level == log::Level::Error;
        return n;
    }

    // Atomic because the server's thread and the test's thread both use these flags.
    std::atomic<bool> released = false;
    std::atomic<bool> answered = false;
    // Declared last and therefore destroyed first, while the flags its handlers use still exist.
    test::LoopbackServer server;
};

TEST_F(NetManagerTest, FirstUseBuildsOneKeptManager) {
    NetManager& manager = NetManager::Instance();
    EXPECT_EQ(&NetManager::Instance(), &manager);
    EXPECT_EQ(manager.gameObject().name(), "NetManager");
    EXPECT_TRUE(manager.gameObject().isKeptAcrossScenes());
    // The manager lives on an object in the world, so a scene change would remove it if it were
    // not marked as kept.
    engine->world().requestSceneLoad("Next", {});
    engine->frame(1.0 / 60);
    EXPECT_EQ(&NetManager::Instance(), &manager);
}

TEST_F(NetManagerTest, AnswerOf200GivesTheBodyOnceWithoutALogLine) {
    log::Capture log;
    std::vector<Result> results;
    NetManager::Instance().loadUrl(server.url("/config"), 5, into(results));
    // The callback does not run inside loadUrl; the caller can finish its own setup before a
    // result arrives.
    EXPECT_TRUE(results.empty());
    runUntil([&] { return !results.empty(); });
    // Ten more frames give a repeated callback the chance to show up.
    for (int i = 0; i < 10; ++i)
        engine->frame(1.0 / 60);
    EXPECT_EQ(results, (std::vector<Result>{R"({"levelOrder": ["Land"]})"}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NetManagerTest, FailuresGiveNoneWithTheErrorText) {
    struct Case {
        std::string url;
        std::string error;
    };
    // An error status from a server that answers, a local port where no connection is expected,
    // and an address that is not HTTP.
    for (const Case& c : {Case{server.url("/missing"), "HTTP status 404"},
                          Case{"http://127.0.0.1:1/refused", ""}, Case{"file:///etc/passwd", ""}}) {
        SCOPED_TRACE(c.url);
        log::Capture log;
        std::vector<Result> results;
        NetManager::Instance().loadUrl(c.url, 5, into(results));
        runUntil([&] { return !results.empty(); });
        for (int i = 0; i < 10; ++i)
            engine->frame(1.0 / 60);
        // The 404 page has a body too, but it must not be passed on as if it were the requested
        // data.
        EXPECT_EQ(results, (std::vector<Result>{std::nullopt}));
        // One failure, one error line, and it must be the failure message, not the time-out one.
        EXPECT_EQ(errorLines(log), 1u);
        EXPECT_EQ(log.count("dvn 数据加载失败:url:" + c.url + "\n error:" + c.error), 1u);
        EXPECT_EQ(log.count("dvn 数据加载超时"), 0u);
    }
}

TEST_F(NetManagerTest, AnswerAfterTheTimeOutIsDropped) {
    log::Capture log;
    std::vector<Result> results;
    NetManager::Instance().loadUrl(server.url("/slow"), 1, into(results));
    // Frames of a tenth of a second pass the real-time second long before the server answers.
    runUntil([&] { return !results.empty(); }, 0.1);
    // Stops the test here if there was no time-out, because the rest is about an answer that comes
    // after it.
    ASSERT_EQ(results, (std::vector<Result>{std::nullopt}));
    EXPECT_FALSE(answered);
    released = true;
    runUntil([&] { return answered.load(); });
    // Lets the late answer arrive and be processed; it must neither call back again nor log
    // another error.
    for (int i = 0; i < 30; ++i) {
        engine->frame(0.1);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(results, (std::vector<Result>{std::nullopt}));
    EXPECT_EQ(log.count("dvn 数据加载超时:url:" + server.url("/slow")), 1u);
    EXPECT_EQ(errorLines(log), 1u);
    EXPECT_EQ(service<Device>().http().pending(), 0u);
}

TEST_F(NetManagerTest, TimeOutRunsOnRealTimeWhileTheGameIsStopped) {
    // With the scale at 0, game time stands still. A limit counted in game time would never be
    // reached, and the caller would wait forever.
    Time::setTimeScale(0);
    log::Capture log;
    std::vector<Result> results;
    NetManager::Instance().loadUrl(server.url("/slow"), 1, into(results));
    runUntil([&] { return !results.empty(); }, 0.1);
    EXPECT_EQ(results, (std::vector<Result>{std::nullopt}));
    EXPECT_EQ(log.count("dvn 数据加载超时:url:"), 1u);
    // The scale is global and would stop the clock for later tests. The checks above do not end
    // the test on failure, so this line is still reached.
    Time::setTimeScale(1);
}

TEST_F(NetManagerTest, ManagerDestroyedDuringALoadStillGivesOneResult) {
    log::Capture log;
    std::vector<Result> results;
    NetManager& manager = NetManager::Instance();
    manager.loadUrl(server.url("/slow"), 5, into(results));
    // Gets the load under way before its manager is destroyed.
    engine->frame(1.0 / 60);
    engine->world().destroy(manager.gameObject());
    engine->frame(1.0 / 60);
    EXPECT_EQ(results, (std::vector<Result>{std::nullopt}));
    EXPECT_EQ(log.count("dvn 数据加载失败:url:" + server.url("/slow") +
                        "\n error:the NetManager was destroyed before the load finished"),
              1u);
    // The request is given up along with the manager, not left waiting for an answer.
    EXPECT_EQ(service<Device>().http().pending(), 0u);
    released = true;
    // Ten frames of 0.6 s make 6 s, past the 5 s limit, while the server is also free to answer.
    for (int i = 0; i < 10; ++i)
        engine->frame(0.6);
    EXPECT_EQ(results.size(), 1u) << "neither the answer nor the time-out adds a second";
}

TEST_F(NetManagerTest, LoadWithoutACallbackIsRefused) {
    log::Capture log;
    NetManager::Instance().loadUrl(server.url("/config"), 5, {});
    // Ten seconds of frame time, twice the limit, so a load that had been started anyway would
    // have ended and logged by now.
    for (int i = 0; i < 10; ++i)
        engine->frame(1.0);
    EXPECT_EQ(log.count("NetManager: a load without a finish callback is refused"), 1u);
    EXPECT_EQ(service<Device>().http().pending(), 0u);
}

}  // namespace
}  // namespace gs
