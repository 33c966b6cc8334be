/*
 * Checks the message bus: who is called on a publish, in what order, and which status comes back
 * when something is refused. Listeners are subscribed to an event's slot, a publish runs them at
 * once on the caller's stack, and they leave their mark in the shared `calls` list, which the
 * tests compare with the expected sequence. A slot holds listeners of one signature at a time. The
 * fixture gives each of its tests a separate bus and an empty list.
 */
#include "services/MessageManager.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gs {
namespace {

using Event = MessageManager::Event;
using Status = MessageManager::Status;

// Global because plain functions used as listeners have no other place to report to. Tests outside
// the fixture do not get it cleared.
std::vector<std::string> calls;

void freeListener() {
    calls.push_back("free");
}

void otherFreeListener() {
    calls.push_back("other");
}

// Deriving from Object is what lets the bus notice that a subscribed owner has been destroyed.
struct Follower : Object {
    explicit Follower(std::string n) : name(std::move(n)) {}
    void onChanged() { calls.push_back(name); }
    // Its two parameters give it a signature different from onChanged, for the tests on mismatched
    // slots. The result joins name, number and text, as in "a3x".
    void onCount(int n, const std::string& what) {
        calls.push_back(name + std::to_string(n) + what);
    }
    std::string name;
};

class MessageManagerTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Separate from MessageManager::instance(), so listeners left behind by one test cannot be
    // called in another.
    MessageManager bus;
};

// The shared bus outlives this test, so nothing is subscribed to it here.
TEST(MessageManagerInstance, IsOneBusWithASlotPerEvent) {
    MessageManager& bus = MessageManager::instance();
    EXPECT_EQ(&bus, &MessageManager::instance());
    log::Capture log;
    for (Event e : {Event::COIN_UPDATE, Event::MUSIC_STATUS_CHANGE, Event::SOUND_STATUS_CHANGE})
        EXPECT_EQ(bus.Publish(e), Status::Ok);
    // MAX is the count of events, 3, and so one past the last slot, 2.
    EXPECT_EQ(bus.Publish(Event::MAX), Status::NoSlot);
    EXPECT_TRUE(log.contains("message bus has no slot for event 3"));
}

TEST_F(MessageManagerTest, PublishWithoutListenerDoesNothing) {
    log::Capture log;
    // An existing slot with no listeners is a normal state: the status is Ok and nothing is
    // logged.
    EXPECT_EQ(bus.Publish(Event::SOUND_STATUS_CHANGE), Status::Ok);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MessageManagerTest, ListenersRunInSubscriptionOrderOnlyForTheirEvent) {
    Follower a("a"), b("b");
    // The braces pair an object with a member function; the bus keeps that pair, so `a` must be
    // alive for the call to happen.
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, {a, &Follower::onChanged});
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, &freeListener);
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, {b, &Follower::onChanged});
    bus.Subscribe(Event::SOUND_STATUS_CHANGE, &otherFreeListener);
    EXPECT_EQ(bus.Publish(Event::MUSIC_STATUS_CHANGE), Status::Ok);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "free", "b"}));
}

// The listener takes no argument and reads the value itself. That works because publishing calls
// it before returning, so the writer must set the value first and publish second.
TEST_F(MessageManagerTest, PublishLetsTheListenerReadTheValueWrittenJustBefore) {
    bool musicOn = false;
    bool seen = false;
    auto listener = MessageManager::funsig<>::callable([&] { seen = musicOn; });
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, listener);
    musicOn = true;
    bus.Publish(Event::MUSIC_STATUS_CHANGE);
    EXPECT_TRUE(seen);
}

// Every kind of listener: subscribed twice it is called twice, and one unsubscribe takes both
// occurrences while an equal-looking but different listener stays.
TEST_F(MessageManagerTest, DoubleSubscribeCallsTwiceAndOneUnsubscribeRemovesBoth) {
    Follower a("a"), b("b");
    auto code = [] { calls.push_back("lambda"); };
    auto lambda = MessageManager::funsig<>::callable(code);
    // Built from the same lambda but by a second callable() call, which makes it a different
    // listener. Copies of `lambda` still count as the same one, as the removal through the case
    // table shows.
    auto sameCode = MessageManager::funsig<>::callable(code);
    struct Case {
        const char* name;
        MessageManager::funsig<> listener;
        MessageManager::funsig<> bystander;
        std::vector<std::string> twice;
        std::vector<std::string> after;
    };
    // In the last row listener and bystander both write "lambda", so the count alone tells them
    // apart: three calls before the unsubscribe, one after.
    std::vector<Case> cases{
        {"member", {a, &Follower::onChanged}, {b, &Follower::onChanged}, {"a", "a", "b"}, {"b"}},
        {"function", &freeListener, &otherFreeListener, {"free", "free", "other"}, {"other"}},
        {"callable", lambda, sameCode, {"lambda", "lambda", "lambda"}, {"lambda"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        bus.Subscribe(Event::COIN_UPDATE, c.listener);
        bus.Subscribe(Event::COIN_UPDATE, c.listener);
        bus.Subscribe(Event::COIN_UPDATE, c.bystander);
        bus.Publish(Event::COIN_UPDATE);
        EXPECT_EQ(calls, c.twice);
        calls.clear();
        EXPECT_EQ(bus.Unsubscribe(Event::COIN_UPDATE, c.listener), Status::Ok);
        bus.Publish(Event::COIN_UPDATE);
        EXPECT_EQ(calls, c.after);
        // Empties the slot, because the cases share one bus and a leftover bystander would show up
        // in the next case's calls.
        bus.Unsubscribe(Event::COIN_UPDATE, c.bystander);
    }
}

TEST_F(MessageManagerTest, UnsubscribingANeverAddedListenerLeavesTheSlot) {
    Follower a("a"), b("b");
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, {a, &Follower::onChanged});
    // Same member function but another object, so it does not match the subscribed pair and `a`
    // stays.
    EXPECT_EQ(bus.Unsubscribe(Event::MUSIC_STATUS_CHANGE, {b, &Follower::onChanged}), Status::Ok);
    EXPECT_EQ(bus.Unsubscribe(Event::MUSIC_STATUS_CHANGE, &freeListener), Status::Ok);
    EXPECT_EQ(bus.Unsubscribe(Event::SOUND_STATUS_CHANGE, &freeListener), Status::Ok);
    // A null listener is accepted by both calls and has no effect: it removes nothing, and
    // subscribing it adds nothing for the publish to call.
    EXPECT_EQ(bus.Unsubscribe(Event::MUSIC_STATUS_CHANGE, nullptr), Status::Ok);
    EXPECT_EQ(bus.Subscribe(Event::MUSIC_STATUS_CHANGE, nullptr), Status::Ok);
    bus.Publish(Event::MUSIC_STATUS_CHANGE);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(MessageManagerTest, AListenerWhoseOwnerIsGoneIsSkipped) {
    auto gone = std::make_unique<Follower>("gone");
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, {*gone, &Follower::onChanged});
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, &freeListener);
    // The owner goes without unsubscribing. The publish must skip its entry, still report Ok and
    // carry on to the listener behind it.
    gone.reset();
    EXPECT_EQ(bus.Publish(Event::MUSIC_STATUS_CHANGE), Status::Ok);
    EXPECT_EQ(calls, std::vector<std::string>{"free"});
}

// A publish walks the listeners it started with: removing one from inside a listener takes
// effect from the next publish, and never invalidates the walk in progress.
TEST_F(MessageManagerTest, ChangesDuringPublishApplyFromTheNextPublish) {
    Follower a("a");
    auto remover = MessageManager::funsig<>::callable([&] {
        calls.push_back("remover");
        // A newly built pair equals the subscribed one, since object and member function are what
        // is compared; there is no need to keep the original listener around.
        bus.Unsubscribe(Event::COIN_UPDATE, {a, &Follower::onChanged});
        bus.Subscribe(Event::COIN_UPDATE, &freeListener);
    });
    // Must be subscribed ahead of `a`, so that `a` is still waiting its turn when it is removed.
    bus.Subscribe(Event::COIN_UPDATE, remover);
    bus.Subscribe(Event::COIN_UPDATE, {a, &Follower::onChanged});
    bus.Publish(Event::COIN_UPDATE);
    // `a` still runs although just removed, and the newly added function does not run yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "a"}));
    calls.clear();
    // Left in place, the remover would run again on the second publish and add freeListener a
    // second time.
    bus.Unsubscribe(Event::COIN_UPDATE, remover);
    bus.Publish(Event::COIN_UPDATE);
    EXPECT_EQ(calls, std::vector<std::string>{"free"});
}

TEST_F(MessageManagerTest, AnotherSignatureInAnOccupiedSlotIsRefused) {
    Follower a("a");
    bus.Subscribe(Event::COIN_UPDATE, &freeListener);
    log::Capture log;
    // COIN_UPDATE already holds a listener without parameters, so this one, taking a number and a
    // text, cannot share the slot.
    MessageManager::funsig<int, const std::string&> typed{a, &Follower::onCount};
    EXPECT_EQ(bus.Subscribe(Event::COIN_UPDATE, typed), Status::SignatureMismatch);
    EXPECT_TRUE(log.contains(
        "message bus refused subscribe on event 0: its listeners have another signature"));
    EXPECT_EQ(bus.Unsubscribe(Event::COIN_UPDATE, typed), Status::SignatureMismatch);
    // The extra parentheses keep the commas between template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((bus.Publish<int, const std::string&>(Event::COIN_UPDATE, 1, "x")),
              Status::SignatureMismatch);
    EXPECT_TRUE(log.contains(
        "message bus refused publish on event 0: its listeners have another signature"));

    // The refused calls must leave the slot as it was, with its first listener still reachable.
    bus.Publish(Event::COIN_UPDATE);
    EXPECT_EQ(calls, std::vector<std::string>{"free"});

    // Once emptied the slot takes any signature again.
    bus.Unsubscribe(Event::COIN_UPDATE, &freeListener);
    EXPECT_EQ(bus.Subscribe(Event::COIN_UPDATE, typed), Status::Ok);
    EXPECT_EQ((bus.Publish<int, const std::string&>(Event::COIN_UPDATE, 3, "x")), Status::Ok);
    // The slot now belongs to the typed signature, so the plain publish that worked before is the
    // one refused.
    EXPECT_EQ(bus.Publish(Event::COIN_UPDATE), Status::SignatureMismatch);
    // "free" is from the earlier publish, as the list was not cleared; the refused ones added
    // nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"free", "a3x"}));
}

TEST_F(MessageManagerTest, PublishRetGivesTheLastListenersResult) {
    EXPECT_EQ(bus.PublishRet<int>(Event::COIN_UPDATE), std::nullopt);
    auto one = MessageManager::funsigret<int, int>::callable([](int x) { return x + 1; });
    auto two = MessageManager::funsigret<int, int>::callable([](int x) { return x * 10; });
    bus.Subscribe(Event::COIN_UPDATE, one);
    bus.Subscribe(Event::COIN_UPDATE, two);
    // Both listeners receive the original 4 and the last result is kept: 4 + 1 = 5 is discarded
    // and 4 * 10 = 40 returned. Passing results along would have given 50.
    EXPECT_EQ((bus.PublishRet<int, int>(Event::COIN_UPDATE, 4)), 40);
    // Without the int argument the signature does not match, so an empty result can mean a refused
    // publish as well as a slot with no listeners.
    EXPECT_EQ(bus.PublishRet<int>(Event::COIN_UPDATE), std::nullopt);
}

TEST_F(MessageManagerTest, AThrowingListenerStopsThePublishAndReachesThePublisher) {
    auto thrower = MessageManager::funsig<>::callable([] {
        calls.push_back("thrower");
        throw std::runtime_error("volume out of range");
    });
    bus.Subscribe(Event::SOUND_STATUS_CHANGE, thrower);
    bus.Subscribe(Event::SOUND_STATUS_CHANGE, &freeListener);
    log::Capture log;
    // The exception does not leave Publish. It comes back as a status with its text in the log,
    // and listeners after the thrower are not called.
    EXPECT_EQ(bus.Publish(Event::SOUND_STATUS_CHANGE), Status::ListenerFailed);
    EXPECT_EQ(calls, std::vector<std::string>{"thrower"});
    EXPECT_TRUE(log.contains("message bus listener failed on event 2: volume out of range"));
}

TEST_F(MessageManagerTest, DisposeRemovesEverySlot) {
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, &freeListener);
    bus.Dispose();
    log::Capture log;
    // After Dispose the slot itself is gone, unlike an emptied one, which would answer Ok. The bus
    // cannot be subscribed to again, and each of the three calls logs its own line.
    EXPECT_EQ(bus.Publish(Event::MUSIC_STATUS_CHANGE), Status::NoSlot);
    EXPECT_EQ(bus.Subscribe(Event::MUSIC_STATUS_CHANGE, &freeListener), Status::NoSlot);
    EXPECT_EQ(bus.Unsubscribe(Event::MUSIC_STATUS_CHANGE, &freeListener), Status::NoSlot);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log.count("message bus has no slot for event 1"), 3u);
}

}  // namespace
}  // namespace gs
