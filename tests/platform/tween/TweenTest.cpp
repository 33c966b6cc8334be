/*
 * Steps tweens through a real Engine at 1/60 s a frame and checks what reaches the callbacks and
 * transforms. A typical test starts a tween, keeps the returned handle, runs frames, then reads
 * isPlaying and isComplete next to the values its callbacks captured. Durations are whole numbers
 * of frames, so a test can name the frame in which a tween must finish. The fixture supplies one
 * engine per test, while the tests that loop over tween cases build an engine inside the loop so
 * that no object or tween carries over.
 */
#include "platform/tween/Tween.h"
#include "platform/tween/TweenService.h"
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

// Sixty steps make a second, so a tween of 0.5 s takes 30 frames, one of 0.7 s takes 42 and one of
// 0.1 s takes 6.
constexpr double kFrame = 1.0 / 60;

class TweenTest : public ::testing::Test {
protected:
    GameObject& makeObject(const std::string& name = "target") {
        return *engine.world().createObject(name);
    }
    // A value tween has no transform to follow, so it needs a component as its owner.
    Probe& makeOwner() { return *makeObject("owner").addComponent<Probe>(); }
    Engine engine;
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    struct Case {
        Ease ease;
        // Tells the curves apart: InQuad gives 0.5 * 0.5 = 0.25 and OutQuad mirrors it to 0.75.
        // The in-out curves cross 0.5 by symmetry, so this value cannot tell them from Linear.
        float atHalf;
    };
    for (const Case& c :
         {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
          Case{Ease::InOutQuad, 0.5f}, Case{Ease::InCubic, 0.125f}, Case{Ease::OutCubic, 0.875f},
          Case{Ease::InOutCubic, 0.5f}, Case{Ease::InSine, 0.29289322f},
          Case{Ease::OutSine, 0.70710677f}, Case{Ease::InOutSine, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // Both ends are compared without tolerance, because a curve that stopped a rounding error
        // short of 1 would leave its tween beside the target.
        EXPECT_EQ(evaluateEase(c.ease, 0), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 1), 1.0f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.atHalf, 1e-6f);
        EXPECT_EQ(evaluateEase(c.ease, 2), 1.0f) << "progress past the end holds the end";
    }
}

TEST_F(TweenTest, ValueTweenFollowsTheDefaultEaseAndEndsExactlyOnTarget) {
    Probe& owner = makeOwner();
    std::vector<float> values;
    int completions = 0;
    std::optional<int64_t> completedIn;
    Tween t =
        tweenValue(owner, 2.0f, 7.3f, 0.5f, [&](float x) { values.push_back(x); }).onComplete([&] {
            ++completions;
            completedIn = Time::frameCount();
        });
    // The tween above sets no ease, so the halfway value below depends on this default.
    EXPECT_EQ(TweenService::defaultEase, Ease::OutQuad);

    // 15 frames are half the duration. OutQuad maps 0.5 to 0.75, so the expected value is 2 + 5.3
    // * 0.75 = 5.975.
    runFrames(engine, 15, kFrame);
    ASSERT_FALSE(values.empty());
    float half = lerp(2.0f, 7.3f, evaluateEase(Ease::OutQuad, 0.5f));
    EXPECT_NEAR(values.back(), half, 1e-4f);
    EXPECT_TRUE(t.isPlaying());
    EXPECT_FALSE(t.isComplete());

    // This runs to frame 45, 15 past the end, so a repeated completion would be counted.
    runFrames(engine, 30, kFrame);
    EXPECT_EQ(values.back(), 7.3f) << "the last update lands on the target exactly";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedIn, 30) << "started before frame 1, done once 0.5 s have passed";
    EXPECT_TRUE(t.isComplete());
    EXPECT_FALSE(t.isPlaying());
}

TEST(TweenCases, TransformTweensEndExactlyOnTheirTargets) {
    const Vec3 to{3.3f, -1.7f, 12.9f};
    const Vec3 euler{20, 350, 10};
    struct Case {
        std::string name;
        std::function<Tween(Transform&)> start;
        std::function<void(const Transform&)> check;
    };
    // Local values are compared exactly. World position and facing pass through the parent's
    // transform, so those checks allow for rounding.
    std::vector<Case> cases = {
        {"scale", [&](Transform& t) { return tweenScale(t, to, 0.7f); },
         [&](const Transform& t) { EXPECT_EQ(t.localScale(), to); }},
        {"move", [&](Transform& t) { return tweenMove(t, to, 0.7f); },
         [&](const Transform& t) { EXPECT_TRUE(nearlyEqual(t.position(), to, 1e-5f)); }},
        {"height", [&](Transform& t) { return tweenHeight(t, -10.0f, 0.7f); },
         [&](const Transform& t) { EXPECT_NEAR(t.position().y, -10.0f, 1e-5f); }},
        {"local move", [&](Transform& t) { return tweenLocalMove(t, to, 0.7f); },
         [&](const Transform& t) { EXPECT_EQ(t.localPosition(), to); }},
        {"local rotation", [&](Transform& t) { return tweenLocalRotation(t, euler, 0.7f); },
         [&](const Transform& t) {
             EXPECT_EQ(t.localRotation(), Quat::euler(euler).normalized());
         }},
        {"look at", [&](Transform& t) { return tweenLookAt(t, to, 0.7f); },
         [&](const Transform& t) {
             // The object stays in place during this tween, so the direction can be worked out
             // from its final position.
             Vec3 toPoint = (to - t.position()).normalized();
             EXPECT_TRUE(nearlyEqual(t.forward(), toPoint, 1e-5f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        // Under a moved, turned and scaled parent, so world and local values differ.
        GameObject* parent = e.world().createObject("parent");
        parent->transform().setPosition({1, 2, 3});
        parent->transform().setEulerAngles({0, 90, 0});
        parent->transform().setLocalScale({2, 2, 2});
        GameObject* obj = e.world().createObject("target", parent);
        obj->transform().setLocalPosition({0.5f, 0.25f, -1});
        bool completed = false;
        Tween t = c.start(obj->transform()).onComplete([&] { completed = true; });
        // 0.7 s are 42 frames: after 41 the tween must still be running, and the single frame that
        // follows completes it.
        runFrames(e, 41, kFrame);
        EXPECT_FALSE(completed);
        e.frame(kFrame);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(t.isComplete());
        c.check(obj->transform());
    }
}

TEST_F(TweenTest, HeightTweenLeavesTheOtherAxesToWhateverElseMovesTheObject) {
    GameObject& obj = makeObject();
    Probe& mover = *obj.addComponent<Probe>();
    obj.transform().setPosition({0, 100, 0});
    // The mover adds 1 to x and 2 to z in each of 90 frames, giving 90 and 180. A tween that wrote
    // back a whole position remembered from its start would undo those steps.
    mover.update = [&] { obj.transform().translate({1, 0, 2}); };
    tweenHeight(obj.transform(), 40, 1);
    // The tween ends after 60 frames; the other 30 show that the height then stays at 40.
    runFrames(engine, 90, kFrame);
    EXPECT_TRUE(nearlyEqual(obj.transform().position(), {90, 40, 180}, 1e-3f));
}

TEST_F(TweenTest, LocalRotationTurnsTheShortWay) {
    GameObject& obj = makeObject();
    obj.transform().setLocalEulerAngles({0, 350, 0});
    // Linear makes 30 of 60 frames half the turn. The default OutQuad would already be at three
    // quarters, yaw 5.
    tweenLocalRotation(obj.transform(), {0, 10, 0}, 1).setEase(Ease::Linear);
    runFrames(engine, 30, kFrame);
    // Halfway the short way is yaw 0; the long way would pass 180.
    EXPECT_LT(angleBetween(obj.transform().localRotation(), Quat::identity()), 0.01f);
}

TEST_F(TweenTest, KilledTweenNeverCompletesUnlessAsked) {
    Probe& owner = makeOwner();
    float last = -1;
    int completions = 0;
    Tween killed = tweenValue(owner, 0, 1, 0.5f, [&](float x) { last = x; }).onComplete([&] {
        ++completions;
    });
    runFrames(engine, 10, kFrame);
    // A plain kill leaves the value where the last update put it, here after 10 of 30 frames.
    killed.kill();
    float atKill = last;
    runFrames(engine, 60, kFrame);
    EXPECT_EQ(last, atKill) << "no update after the kill";
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(killed.isComplete());
    EXPECT_FALSE(killed.isPlaying());
    // Asking for completion now must do nothing, because the first kill has already ended the
    // tween.
    killed.kill(true);
    EXPECT_EQ(completions, 0) << "a dead tween cannot be completed afterwards";

    float finished = -1;
    Tween completedEarly = tweenValue(owner, 0, 1, 0.5f, [&](float x) {
                               finished = x;
                           }).onComplete([&] { ++completions; });
    runFrames(engine, 5, kFrame);
    // Jumps to the end value and runs the completion callback inside this call, without waiting
    // for another frame.
    completedEarly.kill(true);
    EXPECT_EQ(finished, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedEarly.isComplete());
    // Runs past the tween's natural end, where a second completion would show up.
    runFrames(engine, 60, kFrame);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillFromItsOwnUpdateStopsItBeforeCompletion) {
    Probe& owner = makeOwner();
    bool completed = false;
    int updates = 0;
    // Declared before it is assigned, so the update callback can capture the handle by reference
    // and kill the tween it belongs to. It has to stay in scope while frames run.
    Tween t;
    t = tweenValue(owner, 0, 1, 0.1f, [&](float) {
            if (++updates == 3)
                t.kill();
        }).onComplete([&] { completed = true; });
    // The tween would take 6 frames, so the kill in the third update comes well before its end.
    runFrames(engine, 30, kFrame);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, ScaledTimeUnlessAskedForRealTime) {
    Probe& owner = makeOwner();
    engine.clock().setTimeScale(0);
    float game = -1, real = -1;
    Tween g = tweenValue(owner, 0, 1, 0.5f, [&](float x) { game = x; });
    Tween r = tweenValue(owner, 0, 1, 0.5f, [&](float x) { real = x; }).setRealTime();
    runFrames(engine, 30, kFrame);
    // The variable started at -1, so 0 shows that updates still arrive with the start value while
    // no game time passes.
    EXPECT_EQ(game, 0.0f) << "game time stands still at time scale 0";
    EXPECT_FALSE(g.isComplete());
    EXPECT_EQ(real, 1.0f);
    EXPECT_TRUE(r.isComplete());

    // At half speed a frame brings 1/120 s of game time, so 0.5 s need 60 frames: 59 are too few
    // and one more completes the tween.
    engine.clock().setTimeScale(0.5f);
    runFrames(engine, 59, kFrame);
    EXPECT_FALSE(g.isComplete());
    engine.frame(kFrame);
    EXPECT_TRUE(g.isComplete());
}

TEST(TweenCases, TweenOfAGoneTargetOrOwnerEndsWithoutEffect) {
    // Target destroys the object being tweened, ValueOwner the one holding the component given to
    // tweenValue, and LinkedOwner one tied on through setOwner while the target itself lives on.
    enum class Gone { Target, ValueOwner, LinkedOwner };
    for (Gone gone : {Gone::Target, Gone::ValueOwner, Gone::LinkedOwner}) {
        SCOPED_TRACE(static_cast<int>(gone));
        Engine e;
        GameObject* target = e.world().createObject("target");
        GameObject* ownerObj = e.world().createObject("owner");
        Probe& owner = *ownerObj->addComponent<Probe>();
        // Each of the two callbacks captures a copy, so use_count returns to 1, this variable's
        // own share, only when both have been released.
        auto held = std::make_shared<int>(0);
        int updates = 0;
        bool completed = false;
        Tween t;
        if (gone == Gone::ValueOwner)
            t = tweenValue(owner, 0, 1, 0.5f, [](float) {});
        else
            t = tweenScale(target->transform(), {3, 3, 3}, 0.5f);
        if (gone == Gone::LinkedOwner)
            t.setOwner(owner);
        t.onUpdate([&updates, held] { ++updates; }).onComplete([&completed, held] {
            completed = true;
        });

        runFrames(e, 5, kFrame);
        e.world().destroy(gone == Gone::Target ? *target : *ownerObj);
        e.frame(kFrame);  // the object goes at the end of this frame
        // Five frames plus the one in which the object goes: the tween still takes its step in
        // that last frame.
        ASSERT_EQ(updates, 6);
        // A destroyed target must not be read, so that case gets a placeholder that is not
        // compared later.
        Vec3 scaleAtEnd = gone == Gone::Target ? Vec3{} : target->transform().localScale();
        runFrames(e, 60, kFrame);
        EXPECT_EQ(updates, 6);
        EXPECT_FALSE(completed);
        EXPECT_FALSE(t.isComplete());
        EXPECT_FALSE(t.isPlaying());
        EXPECT_EQ(held.use_count(), 1) << "the callbacks' captures are released";
        if (gone == Gone::LinkedOwner) {
            EXPECT_EQ(target->transform().localScale(), scaleAtEnd);
        }
    }
}

TEST_F(TweenTest, TweenKeepsRunningOnAnInactiveTarget) {
    GameObject& obj = makeObject();
    Tween t = tweenLocalMove(obj.transform(), {0, 5, 0}, 0.5f);
    obj.setActive(false);
    runFrames(engine, 30, kFrame);
    EXPECT_TRUE(t.isComplete());
    EXPECT_EQ(obj.transform().localPosition(), (Vec3{0, 5, 0}));
}

TEST_F(TweenTest, TweenStartedOnCompletionTakesItsFirstStepNextFrame) {
    Probe& owner = makeOwner();
    std::vector<std::string> log;
    // A zero duration completes in the tween's first step, so each tween logs one entry.
    tweenValue(owner, 0, 1, 0, [&](float) { log.push_back("first"); }).onComplete([&] {
        // Started while frame 1 is still being processed, so its step has to wait for frame 2.
        // With no duration it goes straight to the end value, hence 6 and not 5 in the log.
        tweenValue(owner, 5, 6, 0, [&](float x) {
            log.push_back("second " + std::to_string(static_cast<int>(x)) + " in frame " +
                          std::to_string(Time::frameCount()));
        });
    });
    engine.frame(kFrame);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    engine.frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second 6 in frame 2"}));
}

TEST(TweenCases, DefaultHandleAndHandlesOutlivingTheServiceAreHarmless) {
    // A default handle refers to no tween: the calls have no effect, yet the setters can still be
    // chained.
    Tween none;
    none.kill(true);
    none.onComplete([] {}).setRealTime().kill();
    EXPECT_FALSE(none.isPlaying());
    EXPECT_FALSE(none.isComplete());

    Tween survivor;
    {
        // The engine ends with this block while the handle lives on. After 1 of 60 frames the
        // tween counts as neither playing nor complete, and a later kill(true) does not change
        // that.
        Engine e;
        GameObject* obj = e.world().createObject("target");
        survivor = tweenScale(obj->transform(), {2, 2, 2}, 1);
        e.frame(kFrame);
    }
    EXPECT_FALSE(survivor.isPlaying());
    survivor.kill(true);
    EXPECT_FALSE(survivor.isComplete());
}
