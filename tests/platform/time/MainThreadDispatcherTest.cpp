/*
 * Checks that actions posted from other threads run on the thread that drives the engine, during
 * the dispatcher's update. The fixture puts one dispatcher into a fresh engine's world; tests post
 * through the static call and then run frames, which is when the actions are carried out. One test
 * posts from eight threads while frames are running, the other logs frame numbers to pin down when
 * an action and its repost run.
 */
#include "platform/time/MainThreadDispatcher.h"
#include "tests/platform/time/TimeTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace gs;
using gs::testing::Probe;
using gs::testing::runFrames;

namespace {

constexpr double kFrame = 1.0 / 60;

class MainThreadDispatcherTest : public ::testing::Test {
protected:
    Engine engine;
    MainThreadDispatcher& dispatcher =
        *engine.world().createObject("Dispatcher")->addComponent<MainThreadDispatcher>();
};

}  // namespace

TEST_F(MainThreadDispatcherTest, PostsFromManyThreadsAllRunOnTheMainThreadInPostingOrder) {
    constexpr int kThreads = 8;
    constexpr int kPosts = 2000;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // only touched by the actions, on the main thread
    bool allOnMain = true;
    {
        // The jthreads join as this block closes, so all 8 * 2000 = 16000 posts are made before
        // the last frame below. That frame runs whatever the five frames in between did not reach,
        // which is why the exact count can be checked.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPosts; ++i)
                    MainThreadDispatcher::post([&, t, i] {
                        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                        ran.emplace_back(t, i);
                    });
            });
        }
        // Frames run while the threads post, as in the game.
        for (int f = 0; f < 5; ++f)
            engine.frame(kFrame);
    }
    engine.frame(kFrame);

    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPosts)) << "nothing lost or doubled";
    EXPECT_TRUE(allOnMain);
    // Order is only promised within a thread, as posts of different threads may interleave in any
    // way. next[t] is the index due next from thread t.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
        ++next[t];
    }
}

TEST_F(MainThreadDispatcherTest, ActionsRunAtTheDispatchersNextUpdateAndRepostsWaitAFrame) {
    std::vector<std::string> log;
    // Added after the dispatcher, so its update follows in the same frame and "update 1" marks the
    // end of what the dispatcher ran in frame 1.
    Probe& before = *engine.world().createObject("before")->addComponent<Probe>();
    before.update = [&] { log.push_back("update " + std::to_string(Time::frameCount())); };
    MainThreadDispatcher::post([&] {
        log.push_back("first " + std::to_string(Time::frameCount()));
        MainThreadDispatcher::post(
            [&] { log.push_back("reposted " + std::to_string(Time::frameCount())); });
    });
    MainThreadDispatcher::post(
        [&] { log.push_back("second " + std::to_string(Time::frameCount())); });
    EXPECT_TRUE(log.empty()) << "posting never runs the action in place";

    engine.frame(kFrame);
    engine.frame(kFrame);
    // The repost is made while the dispatcher is working through frame 1's actions. It waits for
    // frame 2, so an action that keeps reposting itself cannot hold up a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 1", "update 1", "reposted 2",
                                             "update 2"}));
}
