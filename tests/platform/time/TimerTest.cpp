/*
 * Checks when one-shot timers fire, what ends them early and what their handles report. Tests
 * start timers on a Probe as owner, run frames of known length and compare the frame number in
 * which the callback ran. Timers follow game time unless started on the real timeline, and they
 * fire in a step of their own between updates and late updates. Unlike routines, they survive
 * their owner being switched off and end only by firing, by being cancelled or with the owner's
 * removal.
 */
#include "platform/time/Timer.h"
#include "tests/platform/time/TimeTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace gs;
using gs::testing::Probe;
using gs::testing::runFrames;

namespace {

constexpr double kTenth = 0.1;

class TimerTest : public ::testing::Test {
protected:
    Probe& makeOwner(const std::string& name = "owner") {
        return *engine.world().createObject(name)->addComponent<Probe>();
    }
    // Runs frames until `fired` is set (at most `limit`); the frame count then, if it fired.
    std::optional<int64_t> frameWhenSet(const bool& fired, int limit = 60) {
        // `fired` refers to the flag the test's callback sets, so it is looked at after each frame
        // and the frame count is still that of the firing. A flag already set on entry still costs
        // one frame.
        for (int i = 0; i < limit; ++i) {
            engine.frame(kTenth);
            if (fired)
                return Time::frameCount();
        }
        // The limit keeps a timer that never fires from hanging the test; the comparison with a
        // frame number then fails.
        return std::nullopt;
    }
    Engine engine;
};

}  // namespace

// A timer fires in the first frame whose end reaches start plus delay. Started after 3 frames,
// 0.95 s is due at 1.25 and fires in frame 13, while 1.01 s is due at 1.31 and waits for frame 14.
// Zero and negative delays fire in the next frame, never inside startTimer. Ten times 0.1 added up
// in double falls just short of 1, yet a one-second timer must fire in frame 10, so rounding must
// not cost a frame.
TEST(TimerCases, FiresInTheFirstTimerStepAtWhichItsTimeIsUp) {
    struct Case {
        int startAfterFrames;
        double seconds;
        int64_t firesInFrame;
    };
    // Frames of 0.1 s: frame n ends at time n / 10.
    for (const Case& c : {Case{0, 1.0, 10}, Case{3, 1.0, 13}, Case{3, 0.95, 13}, Case{3, 1.01, 14},
                          Case{2, 0.0, 3}, Case{5, -1.0, 6}}) {
        SCOPED_TRACE(::testing::Message() << c.startAfterFrames << " + " << c.seconds);
        Engine e;
        Probe& owner = *e.world().createObject("owner")->addComponent<Probe>();
        runFrames(e, c.startAfterFrames, kTenth);
        std::optional<int64_t> firedIn;
        startTimer(owner, c.seconds, [&] { firedIn = Time::frameCount(); });
        runFrames(e, 20, kTenth);
        EXPECT_EQ(firedIn, c.firesInFrame);
    }
}

// The zero-delay timer is started during frame 1's updates and fires in that same frame, because
// the timer step is still to come. A routine's zero wait started at the same point would last
// until the next frame.
TEST_F(TimerTest, RunsAfterTheRoutinesAndBeforeTheLateUpdates) {
    Probe& owner = makeOwner();
    std::vector<std::string> order;
    owner.update = [&] {
        order.push_back("update");
        if (Time::frameCount() == 1)
            startTimer(owner, 0, [&] { order.push_back("timer"); });
    };
    owner.lateUpdate = [&] { order.push_back("late"); };
    engine.frame(kTenth);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "timer", "late"}));
}

TEST_F(TimerTest, RealTimeTimersRunWhileTheTimeScaleIsZero) {
    Probe& owner = makeOwner();
    engine.clock().setTimeScale(0);
    bool real = false, game = false;
    startTimer(
        owner, 0.5, [&] { real = true; }, Timeline::Real);
    TimerHandle gameTimer = startTimer(owner, 0.5, [&] { game = true; });
    EXPECT_EQ(frameWhenSet(real), 5);
    // Reaches frame 25 with game time still at zero, so the game timer is pending, neither fired
    // nor dropped.
    runFrames(engine, 20, kTenth);
    EXPECT_FALSE(game);
    EXPECT_FALSE(gameTimer.isDone());

    engine.clock().setTimeScale(1);
    // Game time starts to count only from frame 25, and half a second is five more frames.
    EXPECT_EQ(frameWhenSet(game), 30);
}

// Switching off the owner ends its routines but not its timers: the callback still comes in frame
// 5, on time, while the object is inactive.
TEST_F(TimerTest, KeepsRunningWhileItsOwnerIsSwitchedOff) {
    GameObject* obj = engine.world().createObject("owner");
    Probe& owner = *obj->addComponent<Probe>();
    bool fired = false;
    startTimer(owner, 0.5, [&] { fired = true; });
    obj->setActive(false);
    EXPECT_EQ(frameWhenSet(fired), 5);
}

TEST(TimerCases, DiesWithItsOwnerAndLetsGoOfWhatItHolds) {
    enum class Ending { Destroy, RemoveComponent };
    for (Ending ending : {Ending::Destroy, Ending::RemoveComponent}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Engine e;
        GameObject* obj = e.world().createObject("owner");
        Probe& owner = *obj->addComponent<Probe>();
        // The callback holds a copy of this pointer, so a use count back at 1 proves that the
        // callback itself was destroyed and not just skipped.
        auto held = std::make_shared<int>(0);
        bool fired = false, delayedFired = false;
        TimerHandle timer = startTimer(owner, 0.5, [&fired, held] { fired = true; });
        TimerHandle delayed = delayedCall(owner, 0.5, [&] { delayedFired = true; });
        e.frame(kTenth);
        if (ending == Ending::Destroy)
            e.world().destroy(*obj);
        else
            obj->removeComponent(owner);
        // One frame lets the owner's end take effect before the handles are checked, which at 0.2
        // s is still well before the timers' due time.
        e.frame(kTenth);
        EXPECT_TRUE(timer.isDone());
        EXPECT_TRUE(delayed.isDone());
        EXPECT_EQ(held.use_count(), 1) << "the callback's captures are released";
        runFrames(e, 20, kTenth);
        EXPECT_FALSE(fired);
        EXPECT_FALSE(delayedFired);
    }
}

// A timer asked for on an owner already removed is refused: its handle is done from the start.
// With a delay of zero it would otherwise fire in the very next frame, so one frame is enough to
// tell.
TEST_F(TimerTest, RemovedOwnerGetsNoTimer) {
    GameObject* obj = engine.world().createObject("owner");
    Probe& owner = *obj->addComponent<Probe>();
    obj->removeComponent(owner);
    bool fired = false;
    TimerHandle h = startTimer(owner, 0, [&] { fired = true; });
    EXPECT_TRUE(h.isDone());
    engine.frame(kTenth);
    EXPECT_FALSE(fired);
}

// Both timers have the same owner and the same due time, so nothing but the cancel can account for
// one firing and the other not.
TEST_F(TimerTest, CancelStopsOnlyThatTimer) {
    Probe& owner = makeOwner();
    bool cancelled = false, other = false;
    TimerHandle h = startTimer(owner, 0.3, [&] { cancelled = true; });
    startTimer(owner, 0.3, [&] { other = true; });
    EXPECT_FALSE(h.isDone());
    h.cancel();
    EXPECT_TRUE(h.isDone());
    runFrames(engine, 5, kTenth);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(other);
}

TEST_F(TimerTest, StaleOrDefaultHandleIsDoneAndCancelsNothing) {
    Probe& owner = makeOwner();
    EXPECT_TRUE(TimerHandle{}.isDone());
    TimerHandle{}.cancel();

    // Fires in the next frame, which leaves `old` naming a timer that is over.
    TimerHandle old = startTimer(owner, 0, [] {});
    engine.frame(kTenth);
    EXPECT_TRUE(old.isDone());
    bool fired = false;
    // The new timer may take the old one's record.
    TimerHandle fresh = startTimer(owner, 0.1, [&] { fired = true; });
    // Must not reach the new timer, even if that now occupies the record `old` once named.
    old.cancel();
    EXPECT_FALSE(fresh.isDone());
    engine.frame(kTenth);
    EXPECT_TRUE(fired);
}

TEST_F(TimerTest, TimerStartedByATimerWaitsForTheNextStepAndDueTimersFireInStartOrder) {
    Probe& owner = makeOwner();
    std::vector<std::string> log;
    startTimer(owner, 0.2, [&] {
        log.push_back("a");
        startTimer(owner, 0,
                   [&] { log.push_back("chained " + std::to_string(Time::frameCount())); });
    });
    startTimer(owner, 0.1, [&] { log.push_back("b"); });
    // One frame of 0.25 s passes both due times at once. "a" still comes first although "b" was
    // due earlier, so the order is that of starting and not of due time. The chained timer has no
    // delay but was started during the step, so it waits for frame 2.
    engine.frame(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    engine.frame(kTenth);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "chained 2"}));
}

TEST_F(TimerTest, DelayedCallCountsGameTime) {
    Probe& owner = makeOwner();
    engine.clock().setTimeScale(0.5);
    bool called = false;
    delayedCall(owner, 1, [&] { called = true; });
    // At half speed each 0.1 s frame adds 0.05 s of game time, so one second takes 20 frames;
    // counted in real time it would be 10.
    EXPECT_EQ(frameWhenSet(called), 20);
}
