/*
 * Checks when coroutine routines run, wait and end, and that their frames are destroyed when they
 * do. Small routines record the frame numbers or steps they reach, and a guard object inside some
 * of them sets a flag as the coroutine frame goes. Tests start them on a Probe as owner and then
 * run frames of fixed length, so a wait's end can be given as an exact frame number. Endings are
 * checked both ways: the flag is set, and the code after the wait stays unreached even when enough
 * frames pass for the wait to be over.
 */
#include "platform/core/Log.h"
#include "platform/time/Routine.h"
#include "tests/platform/time/TimeTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace gs;
using gs::testing::Probe;
using gs::testing::runFrames;

namespace {

constexpr double kTenth = 0.1;

// Lives in a routine's frame: the flag turns true when the frame is destroyed.
struct FrameGone {
    bool* flag;
    ~FrameGone() { *flag = true; }
};

// The guard is built when the body starts and lives until the coroutine frame goes, whether the
// body finishes or is dropped mid-wait. The flag therefore shows destruction, while resumedAt
// shows whether the wait was ever completed.
Routine waitOnce(RoutineWait wait, std::vector<int64_t>* resumedAt, bool* gone) {
    FrameGone g{gone};
    co_await wait;
    resumedAt->push_back(Time::frameCount());
}

// Has no end of its own, so it runs until it is stopped or its owner or engine ends it. The first
// entry is the frame it was started in, before any wait.
Routine everyFrame(std::vector<int64_t>* ranAt) {
    for (;;) {
        ranAt->push_back(Time::frameCount());
        co_await nextFrame();
    }
}

// tag is taken by value so that it is copied into the coroutine frame; a reference to the caller's
// temporary would dangle after the first wait. The log is only pointed to and must outlive the
// routine.
Routine steps(std::vector<std::string>* log, std::string tag) {
    log->push_back(tag + " begins");
    co_await nextFrame();
    log->push_back(tag + " resumes");
}

class RoutineTest : public ::testing::Test {
protected:
    Probe& makeOwner(const std::string& name = "owner") {
        return *engine.world().createObject(name)->addComponent<Probe>();
    }
    Engine engine;
    std::vector<int64_t> resumedAt;
    bool gone = false;
};

}  // namespace

TEST_F(RoutineTest, BodyRunsAtOnceUpToItsFirstSuspension) {
    Probe& owner = makeOwner();
    std::vector<std::string> log;
    RoutineHandle h = startRoutine(owner, steps(&log, "a"));
    EXPECT_EQ(log, std::vector<std::string>{"a begins"});
    EXPECT_TRUE(h.isRunning());

    // The wait is over in the next frame's routine step. The body then runs to its end, which is
    // what makes the handle stop reporting a running routine.
    engine.frame(kTenth);
    EXPECT_EQ(log, (std::vector<std::string>{"a begins", "a resumes"}));
    EXPECT_FALSE(h.isRunning()) << "a finished routine names nothing";
}

TEST_F(RoutineTest, NeverResumesInTheFrameItSuspendedIn) {
    Probe& owner = makeOwner();
    std::vector<int64_t> ranAt;
    bool zeroGone = false;
    owner.update = [&] {
        if (Time::frameCount() != 2)
            return;
        // Started during the updates of frame 2: the routine step of the same frame must
        // leave both alone, even the wait of zero seconds.
        startRoutine(owner, everyFrame(&ranAt));
        startRoutine(owner, waitOnce(seconds(0), &resumedAt, &zeroGone));
    };
    runFrames(engine, 5, kTenth);
    // The 2 comes from the body running at once inside startRoutine, the rest from one resumption
    // in each later frame.
    EXPECT_EQ(ranAt, (std::vector<int64_t>{2, 3, 4, 5})) << "once per frame, from the next";
    EXPECT_EQ(resumedAt, std::vector<int64_t>{3});
}

TEST(RoutineCases, GameSecondsFollowTheTimeScaleAndRealSecondsIgnoreIt) {
    struct Case {
        float scale;
        std::optional<int64_t> gameFrame, realFrame;
    };
    // One-second waits started before the first 0.1 s frame.
    for (const Case& c : {Case{1.0f, 10, 10}, Case{0.5f, 20, 10}, Case{0.0f, std::nullopt, 10}}) {
        // At scale 0.5 a 0.1 s frame adds only 0.05 s of game time, so one game second takes 20
        // frames. At scale 0 game time stands still and the wait never ends, while the real wait
        // ends in frame 10 in all three cases.
        SCOPED_TRACE(c.scale);
        Engine e;
        Probe& owner = *e.world().createObject("owner")->addComponent<Probe>();
        e.clock().setTimeScale(c.scale);
        std::vector<int64_t> game, real;
        bool g1 = false, g2 = false;
        startRoutine(owner, waitOnce(seconds(1), &game, &g1));
        startRoutine(owner, waitOnce(realSeconds(1), &real, &g2));
        runFrames(e, 40, kTenth);
        EXPECT_EQ(game.empty() ? std::nullopt : std::optional(game.front()), c.gameFrame);
        EXPECT_EQ(real.empty() ? std::nullopt : std::optional(real.front()), c.realFrame);
    }
}

// All four waits would end in frame 10, so only the stops can tell them apart. The third has no
// handle kept and can be reached only through its owner.
TEST_F(RoutineTest, StopEndsItMidWaitAndDestroysItsFrame) {
    Probe& a = makeOwner("a");
    Probe& b = makeOwner("b");
    bool gone2 = false, gone3 = false, gone4 = false;
    std::vector<int64_t> other;
    RoutineHandle h1 = startRoutine(a, waitOnce(seconds(1), &resumedAt, &gone));
    RoutineHandle h2 = startRoutine(a, waitOnce(seconds(1), &resumedAt, &gone2));
    startRoutine(a, waitOnce(seconds(1), &resumedAt, &gone3));
    RoutineHandle h4 = startRoutine(b, waitOnce(seconds(1), &other, &gone4));
    engine.frame(kTenth);

    // No frame runs between a stop and its check: the coroutine frame has to be destroyed within
    // the call, not at the next step.
    h1.stop();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(h1.isRunning());

    stopRoutine(b, h2);
    EXPECT_FALSE(gone2) << "b does not own it";
    stopRoutine(a, h2);
    EXPECT_TRUE(gone2);

    stopAllRoutines(a);
    EXPECT_TRUE(gone3);
    EXPECT_FALSE(gone4) << "another owner's routine runs on";
    EXPECT_TRUE(h4.isRunning());

    // Takes the engine to frame 21, well past the waits' end, so a stopped routine that was still
    // queued would show up in resumedAt.
    runFrames(engine, 20, kTenth);
    EXPECT_TRUE(resumedAt.empty());
    EXPECT_EQ(other.size(), 1u);
}

TEST(RoutineCases, OwnerSwitchedOffOrGoneMidWaitEndsItForGood) {
    enum class Ending { Deactivate, Disable, Destroy, RemoveComponent };
    for (Ending ending :
         {Ending::Deactivate, Ending::Disable, Ending::Destroy, Ending::RemoveComponent}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Engine e;
        GameObject* obj = e.world().createObject("owner");
        Probe& owner = *obj->addComponent<Probe>();
        std::vector<int64_t> at;
        bool frameGone = false;
        startRoutine(owner, waitOnce(seconds(0.5), &at, &frameGone));
        runFrames(e, 2, kTenth);
        switch (ending) {
            case Ending::Deactivate:
                obj->setActive(false);
                break;
            case Ending::Disable:
                owner.setEnabled(false);
                break;
            // Destruction is given one frame to take effect before the flag is checked; the other
            // three endings must destroy the coroutine frame at once.
            case Ending::Destroy:
                e.world().destroy(*obj);
                e.frame(kTenth);
                break;
            case Ending::RemoveComponent:
                obj->removeComponent(owner);
                break;
        }
        EXPECT_TRUE(frameGone);
        // Switching the owner back on shows that the routine was ended and not merely paused. The
        // half-second wait would be over well within the 20 frames that follow.
        if (ending == Ending::Deactivate)
            obj->setActive(true);
        if (ending == Ending::Disable)
            owner.setEnabled(true);
        runFrames(e, 20, kTenth);
        EXPECT_TRUE(at.empty());
    }
}

namespace {

// Switches off its owner while its own body is executing. The pointers it uses after that call
// live in the coroutine frame, so destroying the frame on the spot would pull them from under the
// running body.
Routine switchesOwnerOff(GameObject* obj, bool* ranOn, bool* resumed, bool* frameGone) {
    FrameGone g{frameGone};
    co_await nextFrame();
    obj->setActive(false);
    // The body carries on to its next suspension; only then does the frame go.
    *ranOn = true;
    co_await nextFrame();
    *resumed = true;
}

// Takes a pointer to the handle because the handle does not exist yet when the routine is created.
// startRoutine runs the body up to the first wait and only then returns the handle, so it must not
// be read before that wait.
Routine stopsItself(RoutineHandle* self, bool* resumed, bool* frameGone) {
    FrameGone g{frameGone};
    co_await nextFrame();
    self->stop();
    co_await nextFrame();
    *resumed = true;
}

}  // namespace

TEST_F(RoutineTest, EndingItsOwnOwnerFromInsideTheBodyIsSafe) {
    GameObject* obj = engine.world().createObject("owner");
    Probe& owner = *obj->addComponent<Probe>();
    bool ranOn = false, resumed = false;
    startRoutine(owner, switchesOwnerOff(obj, &ranOn, &resumed, &gone));
    engine.frame(kTenth);
    EXPECT_TRUE(ranOn);
    EXPECT_TRUE(gone);
    // Reactivating the owner must not bring the ended routine back.
    obj->setActive(true);
    runFrames(engine, 3, kTenth);
    EXPECT_FALSE(resumed);

    bool selfGone = false, selfResumed = false;
    RoutineHandle self;
    self = startRoutine(owner, stopsItself(&self, &selfResumed, &selfGone));
    runFrames(engine, 3, kTenth);
    EXPECT_TRUE(selfGone);
    EXPECT_FALSE(selfResumed);
}

// Calling steps() only creates the coroutine, and its body waits for startRoutine to run it. A
// refused start therefore leaves the log empty, without even "a begins", and returns a handle that
// is not running.
TEST_F(RoutineTest, SwitchedOffOwnerCannotStartOne) {
    GameObject* obj = engine.world().createObject("sleeper");
    Probe& owner = *obj->addComponent<Probe>();
    obj->setActive(false);
    log::Capture capture;
    std::vector<std::string> log;
    RoutineHandle h = startRoutine(owner, steps(&log, "a"));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(capture.contains("routine not started: 'Probe' of 'sleeper' is not active"));
}

namespace {

Routine throwsAfterAFrame(bool* frameGone) {
    FrameGone g{frameGone};
    co_await nextFrame();
    throw std::runtime_error("boom");
}

}  // namespace

// The throwing routine is started first, so its exception comes up before the other one is resumed
// in the same step. The other still runs once at its start and once in each of the two frames,
// hence three entries.
TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    Probe& owner = makeOwner();
    std::vector<int64_t> ranAt;
    startRoutine(owner, throwsAfterAFrame(&gone));
    startRoutine(owner, everyFrame(&ranAt));
    log::Capture capture;
    runFrames(engine, 2, kTenth);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(capture.contains("a routine ended with an exception: boom"));
    EXPECT_EQ(ranAt.size(), 3u);
}

// A handle whose routine has finished must stay without effect even if its storage is used again,
// so it has to tell the old routine from the new one.
TEST_F(RoutineTest, StaleOrDefaultHandleNeverStopsAnotherRoutine) {
    Probe& owner = makeOwner();
    std::vector<std::string> log;
    RoutineHandle old = startRoutine(owner, steps(&log, "old"));
    engine.frame(kTenth);
    ASSERT_FALSE(old.isRunning());

    // The new routine may take the old one's slot.
    RoutineHandle fresh = startRoutine(owner, waitOnce(seconds(1), &resumedAt, &gone));
    old.stop();
    stopRoutine(owner, old);
    RoutineHandle{}.stop();
    EXPECT_TRUE(fresh.isRunning());
    EXPECT_FALSE(gone);
}

namespace {

// The child's body runs inside the startRoutine call, up to its first wait, so "child begins" is
// logged before "parent resumes".
Routine startsAnother(Behaviour* owner, std::vector<std::string>* log) {
    log->push_back("parent begins");
    co_await nextFrame();
    startRoutine(*owner, steps(log, "child"));
    log->push_back("parent resumes");
}

}  // namespace

// The child is started in the middle of frame 1's routine step, with "b" still to be resumed. It
// must not join that step and resumes in frame 2.
TEST_F(RoutineTest, DueRoutinesResumeInStartOrder) {
    Probe& owner = makeOwner();
    std::vector<std::string> log;
    startRoutine(owner, steps(&log, "a"));
    startRoutine(owner, startsAnother(&owner, &log));
    startRoutine(owner, steps(&log, "b"));
    engine.frame(kTenth);
    engine.frame(kTenth);
    EXPECT_EQ(log, (std::vector<std::string>{"a begins", "parent begins", "b begins", "a resumes",
                                             "child begins", "parent resumes", "b resumes",
                                             "child resumes"}));
}

TEST(RoutineCases, EngineTeardownMidWaitDestroysTheFrames) {
    std::vector<int64_t> resumedAt;
    bool gone = false;
    auto e = std::make_unique<Engine>();
    Probe& owner = *e->world().createObject("owner")->addComponent<Probe>();
    startRoutine(owner, waitOnce(seconds(5), &resumedAt, &gone));
    e->frame(kTenth);
    // Destroying the engine has to destroy frames still waiting, without resuming them: the
    // five-second wait is only 0.1 s in.
    e.reset();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(resumedAt.empty());
}
