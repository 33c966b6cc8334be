/*
 * Checks the rule that at most one engine runs at a time and that services are looked up through
 * it. Tests start engines in inner scopes, then look for anything left behind once a scope ends:
 * services, frame systems, tokens or timer handles. The fatal cases run as death tests, which
 * expect the process to end with a given message. The slot table tests cover the ids that let a
 * stale handle be told from a fresh one.
 */
#include "platform/core/Context.h"
#include "platform/core/SlotTable.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/TimerService.h"

#include <gtest/gtest.h>

#include <memory>

namespace gs {
namespace {

class ContextDeathTest : public ::testing::Test {
protected:
    // This style runs each death test in a freshly started process, which stays dependable when
    // other threads exist.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ContextDeathTest, AskingForAServiceWithoutAnEngineIsAFatalErrorThatSaysSo) {
    // findService is the asking form and gives null; service, and Time which relies on it, must
    // end the process.
    EXPECT_EQ(findService<Clock>(), nullptr);
    EXPECT_DEATH(service<Clock>(), "no engine is running");
    EXPECT_DEATH(Time::time(), "no engine is running");
}

TEST_F(ContextDeathTest, AKindTheRunDoesNotHaveIsAFatalErrorNamingIt) {
    Engine engine;  // no device given
    EXPECT_EQ(findService<Device>(), nullptr);
    EXPECT_DEATH(service<Device>(), "the running engine has no gs::Device");
}

TEST_F(ContextDeathTest, ASecondEngineIsRefusedWhileOneRuns) {
    // Both orders of making engines that overlap: side by side, and a replacement assigned
    // over a live one (the new engine is made before the old one goes).
    EXPECT_DEATH(
        {
            Engine a;
            Engine b;
        },
        "an engine is already running");
    EXPECT_DEATH(
        {
            auto engine = std::make_unique<Engine>();
            engine = std::make_unique<Engine>();
        },
        "an engine is already running");
}

TEST(Context, EnginesOneAfterAnotherEachReachOnlyTheirOwnServices) {
    PhysicsWorld* first = nullptr;
    {
        Engine a;
        // Only the address is kept, and it is never followed after the engine is gone. The new
        // world may even get the same address, so the two are not compared.
        first = &service<PhysicsWorld>();
        GameObject* o = a.world().createObject("box");
        o->addComponent<Rigidbody>();
        o->addComponent<BoxCollider>();
        // A frame with a body and a collider gives the first engine physics state that could leak
        // into the next.
        a.frame(0.02);
    }
    EXPECT_EQ(Context::running(), nullptr);
    EXPECT_EQ(findService<PhysicsWorld>(), nullptr);
    {
        Engine b;
        PhysicsWorld& second = service<PhysicsWorld>();
        EXPECT_EQ(&b.world(), &service<World>());
        // Under the sanitizers this is where a pointer left behind by the first engine shows.
        second.syncTransforms();
        // The ray goes up through the origin, so a collider carried over from the first world
        // would be hit there.
        EXPECT_FALSE(second.raycast({0, -5, 0}, Vec3::up()));
        b.frame(0.02);
    }
    EXPECT_NE(first, nullptr);
}

struct CountingSystem final : FrameSystem {
    void input() override { ++frames; }
    int frames = 0;
};

TEST(Context, TokensTakeTheirSystemOrServiceAwayAndOutliveTheEngineHarmlessly) {
    // Declared outside the engine's scope on purpose: the counter must outlive the engine that
    // calls it, and the tokens must survive to show what the engine's end does to them.
    CountingSystem counter;
    FrameSystemToken joined;
    ServiceToken offered;
    {
        Engine engine;
        joined = engine.addSystem(counter);
        offered = engine.provide<CountingSystem>(counter);
        engine.frame(0.02);
        EXPECT_EQ(&service<CountingSystem>(), &counter);

        FrameSystemToken moved = std::move(joined);
        EXPECT_FALSE(joined);
        engine.frame(0.02);
        EXPECT_EQ(counter.frames, 2) << "the system stays in the frame as its token moves";
        joined = std::move(moved);
        // Giving up the service does not take the counter out of the frame; the two tokens are
        // independent. It is then offered again so that the engine ends with both still held.
        offered.reset();
        EXPECT_EQ(findService<CountingSystem>(), nullptr);
        offered = engine.provide<CountingSystem>(counter);
    }
    EXPECT_FALSE(joined) << "an engine that goes empties the tokens of its systems";
    EXPECT_FALSE(offered);
    // Resetting an empty token must do nothing, even with its engine gone.
    joined.reset();
    offered.reset();

    Engine again;
    FrameSystemToken scoped = again.addSystem(counter);
    scoped.reset();
    again.frame(0.02);
    EXPECT_EQ(counter.frames, 2) << "a reset token takes its system out of the frame";
}

// An id is a slot index with a serial. Reuse keeps the index and changes the serial, so the old id
// fails to match although its slot is taken again.
TEST(SlotTable, AnEndedEntryIsNamedByNoIdEvenOnceItsSlotIsReused) {
    SlotTable<int> table;
    auto a = table.acquire();
    table.at(a.index) = 1;
    EXPECT_EQ(*table.find(a), 1);
    table.release(a.index);
    EXPECT_EQ(table.find(a), nullptr);
    auto b = table.acquire();
    EXPECT_EQ(b.index, a.index) << "freed slots are reused";
    EXPECT_NE(b.serial, a.serial);
    EXPECT_EQ(table.find(a), nullptr);
    EXPECT_NE(table.find(b), nullptr);
    EXPECT_EQ(table.find({b.index, 0}), nullptr) << "serial 0 is the null id";
    // Only one slot was ever in use, so index 7 lies outside the table and must give null, not a
    // read past the end.
    EXPECT_EQ(table.find({7, b.serial}), nullptr);
}

struct TimerOwner final : Behaviour {
    GS_COMPONENT(TimerOwner)
};

TEST(SlotTable, TimerHandlesFromAnEarlierEngineNameNothingInTheNext) {
    TimerHandle stale;
    {
        Engine a;
        auto* owner = a.world().createObject("owner")->addComponent<TimerOwner>();
        stale = startTimer(*owner, 10, [] {});
        EXPECT_FALSE(stale.isDone());
    }
    EXPECT_TRUE(stale.isDone()) << "no engine, nothing pending";
    // Cancelling with no engine running must be harmless.
    stale.cancel();
    Engine b;
    auto* owner = b.world().createObject("owner")->addComponent<TimerOwner>();
    TimerHandle fresh = startTimer(*owner, 10, [] {});
    EXPECT_TRUE(stale.isDone());
    // The fresh timer may sit in the very slot the stale handle names; cancelling through the old
    // handle must leave it pending.
    stale.cancel();
    EXPECT_FALSE(fresh.isDone());
}

}  // namespace
}  // namespace gs
