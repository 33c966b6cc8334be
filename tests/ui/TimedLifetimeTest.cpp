/*
 * Checks two components that end an object's display after a delay, one by destroying it and one
 * by deactivating it. The wait counts game time by default and real time when
 * inDependenceTimeScale is set, so the tests vary the time scale and look shortly before and
 * shortly after the deadline. Destruction is observed through a Ref that turns false, deactivation
 * through activeSelf().
 */
#include "platform/engine/Engine.h"
#include "ui/DestroyOnTime.h"
#include "ui/DisableOnTime.h"

#include <gtest/gtest.h>

#include <string>

using namespace gs;

namespace {

constexpr double kFrame = 1.0 / 60;

class TimedLifetimeTest : public testing::Test {
protected:
    // Real seconds of frames; the time scale decides how much game time they carry.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
            engine.frame(kFrame);
    }

    // Fields are set before the object is switched on, as scene data has them.
    GameObject* toast(const std::string& name, float time, bool inDependenceTimeScale = false) {
        GameObject* o = engine.world().createObject(name);
        // While the object is inactive, adding the component does not enable it. The wait begins
        // at setActive(true), when both fields already hold their values.
        o->setActive(false);
        auto* d = o->addComponent<DisableOnTime>();
        d->time = time;
        d->inDependenceTimeScale = inDependenceTimeScale;
        o->setActive(true);
        return o;
    }

    Engine engine;
};

TEST_F(TimedLifetimeTest, DestroyOnTimeWaitsInTheChosenTime) {
    struct Case {
        bool inDependenceTimeScale;
        float timeScale;
        bool gone;  // after 1.1 s of real time, with a wait of 1 s
    };
    // At scale 0.5, 1.1 s of real time is only 0.55 s of game time, short of the 1 s wait; at
    // scale 0 no game time passes at all.
    for (Case c : {Case{false, 1, true},
                   {true, 1, true},
                   {false, 0.5f, false},
                   {true, 0.5f, true},
                   {false, 0, false},
                   {true, 0, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "real " << c.inDependenceTimeScale << " scale " << c.timeScale);
        Time::setTimeScale(c.timeScale);
        GameObject* o = engine.world().createObject("Flash");
        auto* d = o->addComponent<DestroyOnTime>();
        d->time = 1;
        d->inDependenceTimeScale = c.inDependenceTimeScale;
        // Unlike the plain pointer `o`, this can be tested after the object has been destroyed.
        Ref<GameObject> flash = o;
        run(0.9);
        EXPECT_TRUE(flash) << "not before its time";
        run(0.2);
        EXPECT_EQ(!flash, c.gone);
        // A flash still waiting is removed by hand, so that it does not stay in the world during
        // the next case.
        if (flash)
            engine.world().destroy(*flash);
        run(kFrame);
    }
}

TEST_F(TimedLifetimeTest, DestroyOnTimeInGameTimeResumesWithTheGame) {
    Time::setTimeScale(0);
    GameObject* o = engine.world().createObject("Flash");
    o->addComponent<DestroyOnTime>()->time = 1;
    Ref<GameObject> flash = o;
    // Three times the wait, yet none of it counts at scale 0; the full second is still to run once
    // the scale is 1.
    run(3);
    EXPECT_TRUE(flash) << "a paused game holds its effects";
    Time::setTimeScale(1);
    run(0.9);
    EXPECT_TRUE(flash);
    run(0.2);
    EXPECT_FALSE(flash);
}

TEST_F(TimedLifetimeTest, DisableOnTimeWaitsAgainOnEveryEnabling) {
    // A game-time wait, so the checks at 0.4 and 0.6 s hold only with a time scale of 1.
    GameObject* o = toast("Toast", 0.5f);
    run(0.4);
    EXPECT_TRUE(o->activeSelf());
    run(0.2);
    EXPECT_FALSE(o->activeSelf());

    o->setActive(true);
    run(0.4);
    EXPECT_TRUE(o->activeSelf()) << "the second wait is as long as the first";
    run(0.2);
    EXPECT_FALSE(o->activeSelf());

    // Switched off early and on again: the old wait is gone, the new one starts from zero.
    o->setActive(true);
    run(0.3);
    o->setActive(false);
    o->setActive(true);
    // Had the first wait survived, it would have ended 0.2 s after the switch, with 0.3 s already
    // spent; the object being active at 0.4 s shows that it did not.
    run(0.4);
    EXPECT_TRUE(o->activeSelf());
    run(0.2);
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(TimedLifetimeTest, DisableOnTimeAtTimeScaleZeroWaitsOnlyInRealTime) {
    Time::setTimeScale(0);
    GameObject* gameTime = toast("GameTime", 0.5f);
    GameObject* realTime = toast("RealTime", 0.5f, true);
    run(0.6);
    EXPECT_TRUE(gameTime->activeSelf());
    EXPECT_FALSE(realTime->activeSelf());

    // The scale is still 0, so the new wait can end only because it counts real time.
    realTime->setActive(true);
    run(0.6);
    EXPECT_FALSE(realTime->activeSelf()) << "re-enabled while paused, it goes again";
    EXPECT_TRUE(gameTime->activeSelf());
}

}  // namespace
