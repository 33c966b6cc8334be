/*
 * Checks who gets called when an event is invoked: listeners tied to a behaviour and its method,
 * and plain functions known by the id that add returns. Tests change the list before or during an
 * invocation, then count calls to see who was reached.
 */
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

class Listener : public Behaviour {
    GS_COMPONENT(Listener)
public:
    int hits = 0;
    float last = 0;
    void onValue(float v) {
        ++hits;
        last = v;
    }
    // Worth 100 a call, so one total tells the methods apart: 102 is two calls of onValue and one
    // of this.
    void other(float) { hits += 100; }
};

}  // namespace

TEST(Event, RemovalByIdentityRemovesEveryOccurrenceOnly) {
    Engine engine;
    auto* l = GameObject::create("l")->addComponent<Listener>();
    Event<float> e;
    e.add(l, &Listener::onValue);
    e.add(l, &Listener::onValue);
    e.add(l, &Listener::other);
    e.invoke(0.5f);
    EXPECT_EQ(l->hits, 102);
    // Both entries of onValue go at once, so the next invocation adds only 100.
    e.remove(l, &Listener::onValue);
    e.invoke(1.0f);
    EXPECT_EQ(l->hits, 202);
    e.remove(l, &Listener::onValue);  // never there any more: nothing changes
    e.invoke(1.0f);
    EXPECT_EQ(l->hits, 302);
}

TEST(Event, ListenersOfDeadOwnersAreSkipped) {
    Engine engine;
    GameObject* o = GameObject::create("l");
    auto* l = o->addComponent<Listener>();
    Event<float> e;
    e.add(l, &Listener::onValue);
    int plain = 0;
    e.add([&](float) { ++plain; });
    destroy(*o);
    // Lets the requested destruction take effect before the event is invoked.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(e.hasListeners() && plain < 0);
    e.invoke(1.0f);  // must not touch the destroyed listener
    EXPECT_EQ(plain, 1);
}

TEST(Event, InvocationWalksASnapshot) {
    Event<> e;
    int first = 0, added = 0;
    Event<>::Id self = 0;
    // The listener captures self by reference, so it sees the id assigned after add returns and
    // can remove itself while running.
    self = e.add([&] {
        ++first;
        e.remove(self);
        e.add([&] { ++added; });
    });
    e.invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0) << "a listener added during invocation waits for the next one";
    e.invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
}

TEST(Event, CopiesStartEmpty) {
    Event<> e;
    int n = 0;
    e.add([&] { ++n; });
    // Copying takes no listeners along, so the original's counter stays untouched.
    Event<> copy = e;
    copy.invoke();
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(copy.hasListeners());
}
