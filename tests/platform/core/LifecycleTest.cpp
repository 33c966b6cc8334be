/*
 * Drives a real engine frame by frame and checks when behaviours get their callbacks, when
 * destroyed objects really go, and how copies, searches, scene loads and the clock behave. Probe
 * behaviours append a line per callback to one shared list, which the tests compare with an
 * expected sequence, often clearing it halfway to look at a single step. The fixture empties that
 * list and owns the engine whose world receives the objects made by GameObject::create. The clock
 * tests build their own engines instead, so that time starts from zero.
 */
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gs;

namespace {

// Shared by each Probe of the process, so lines of different objects land in one list in the order
// they were called. SetUp must empty it, or a test would see its predecessor's lines.
std::vector<std::string> calls;

class Probe : public Behaviour {
    GS_COMPONENT(Probe)
public:
    Probe() = default;
    Probe(const Probe&) = default;
    std::string tag = "p";
    int valueSeenAtStart = -1;
    int value = 0;
    Ref<GameObject> target;
    Ref<Probe> peer;

    // The two references are listed here beside the tag, while value and valueSeenAtStart stay out
    // of the visit.
    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("tag", tag);
        v.field("target", target);
        v.field("peer", peer);
    }
    void onCreate() override { calls.push_back(tag + ".create"); }
    void onEnable() override { calls.push_back(tag + ".enable"); }
    void onDisable() override { calls.push_back(tag + ".disable"); }
    // Takes value as it is at the start, which lets a test prove that a field set after
    // instantiation was already in place.
    void onStart() override {
        valueSeenAtStart = value;
        calls.push_back(tag + ".start");
    }
    void onUpdate() override { calls.push_back(tag + ".update"); }
    void onPhysicsStep() override { calls.push_back(tag + ".physics"); }
    void onLateUpdate() override { calls.push_back(tag + ".late"); }
    void onDestroy() override { calls.push_back(tag + ".destroy"); }
};

class Killer : public Behaviour {
    GS_COMPONENT(Killer)
public:
    Ref<GameObject> victim;
    bool victimValidAfterDestroy = false;
    // The victim is tested again straight after destroy, within the same callback, to show that
    // the handle still resolves and the object reports itself as destroyed. In later frames the
    // handle is false and the early return keeps it from being dereferenced.
    void onUpdate() override {
        if (!victim)
            return;
        destroy(*victim);
        victimValidAfterDestroy = static_cast<bool>(victim) && victim->isDestroyed();
    }
};

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Engine engine;
    // Shorter than the 0.02 s physics step, so a first frame of this length runs no physics.
    static constexpr double kFrame = 1.0 / 60;
};

}  // namespace

TEST_F(LifecycleTest, CreateRunsInsideInstantiationAndStartSeesFieldsSetRightAfter) {
    GameObject& proto = engine.world().adoptTemplate(std::make_unique<GameObject>("proto"));
    proto.addComponent<Probe>()->tag = "a";
    EXPECT_TRUE(calls.empty()) << "a template never runs";

    // The copy carries the tag of the template, and it is created and enabled before instantiate
    // returns.
    GameObject* copy = engine.world().instantiate(proto);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.create", "a.enable"}));
    copy->getComponent<Probe>()->value = 42;

    engine.frame(kFrame);
    EXPECT_EQ(copy->getComponent<Probe>()->valueSeenAtStart, 42);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, FrameOrderPutsPhysicsBeforeStartAndUpdateBeforeLateUpdate) {
    GameObject::create("o")->addComponent<Probe>();
    calls.clear();
    // A frame of exactly one physics step makes the whole order visible: start comes first, then
    // physics, update and late update.
    engine.frame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.start", "p.physics", "p.update", "p.late"}));
}

TEST_F(LifecycleTest, DestroyedObjectStaysUsableUntilTheEndOfTheFrame) {
    GameObject* victim = GameObject::create("victim");
    victim->addComponent<Probe>()->tag = "v";
    GameObject::create("child", victim)->addComponent<Probe>()->tag = "c";
    Ref<GameObject> ref(victim);
    auto* killer = GameObject::create("killer")->addComponent<Killer>();
    killer->victim = victim;

    engine.frame(kFrame);
    EXPECT_TRUE(killer->victimValidAfterDestroy);
    // The handle was good inside onUpdate; by the time frame returns, the object is gone and has
    // left its scene.
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.world().activeScene().findRoot("victim"), nullptr);
    // Both got their teardown, the child included.
    for (const char* c : {"v.disable", "v.destroy", "c.disable", "c.destroy"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), c), calls.end()) << c;
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    GameObject* o = GameObject::create("o");
    Ref<GameObject> ref(o);
    engine.world().destroy(*o, 0.5f);
    // 0.45 s is short of the 0.5 s delay; another 0.1 s makes 0.55 s and passes it.
    engine.runFor(0.45);
    EXPECT_TRUE(ref);
    engine.runFor(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, RefTurnsFalseAndAReusedSlotDoesNotRevive) {
    GameObject* o = GameObject::create("o");
    Ref<GameObject> stale(o);
    destroy(*o);
    engine.frame(kFrame);
    EXPECT_FALSE(stale);
    // New objects may take the freed slot; the old handle must not see them.
    for (int i = 0; i < 8; ++i)
        GameObject::create("n");
    // A handle that compared the slot alone could now point at one of the eight new objects.
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.get(), nullptr);
}

TEST_F(LifecycleTest, RemovedBehaviourGetsNoMoreCallsAndGoesAtFrameEnd) {
    GameObject* o = GameObject::create("o");
    Probe* p = o->addComponent<Probe>();
    Ref<Probe> ref(p);
    engine.frame(kFrame);
    calls.clear();

    // Lookup by type forgets the component at once, though the component itself stays until the
    // frame ends. That closing frame records the teardown and no update.
    o->removeComponent(*p);
    EXPECT_EQ(o->getComponent<Probe>(), nullptr);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    engine.frame(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.disable", "p.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->componentCount(), 0u);
}

TEST_F(LifecycleTest, ActivationDrivesEnableDisableAndFirstActivationCreates) {
    GameObject* parent = GameObject::create("parent");
    parent->setActive(false);
    GameObject* child = GameObject::create("child", parent);
    child->addComponent<Probe>()->tag = "c";
    EXPECT_TRUE(calls.empty()) << "no onCreate before the object is first active";

    parent->setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
    calls.clear();
    parent->setActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.disable"}));
    engine.frame(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.disable"})) << "inactive: no start, no update";
    calls.clear();
    parent->setActive(true);
    engine.frame(kFrame);
    // Two frames of 1/60 s add up to 0.033 s, enough for one 0.02 s physics step in the second
    // frame. That step is not the point here, so its line is dropped before comparing.
    std::erase(calls, "c.physics");
    EXPECT_EQ(calls, (std::vector<std::string>{"c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(LifecycleTest, InstantiateRemapsReferencesInsideTheCopyOnly) {
    GameObject* outside = GameObject::create("outside");
    auto root = std::make_unique<GameObject>("root");
    auto* rootProbe = root->addComponent<Probe>();
    GameObject& gun = root->adoptChild(std::make_unique<GameObject>("gun"));
    auto* gunProbe = gun.addComponent<Probe>();
    // Two references stay inside the tree, one to an object and one to a component, and a third
    // leaves it. The copy must turn the first two towards its own gun and keep the third as it is.
    rootProbe->target = &gun;
    rootProbe->peer = gunProbe;
    gunProbe->target = outside;
    GameObject& proto = engine.world().adoptTemplate(std::move(root));

    GameObject* copy = engine.world().instantiate(proto, {1, 2, 3}, Quat::identity());
    auto* copiedRoot = copy->getComponent<Probe>();
    GameObject* copiedGun = copy->findChild("gun");
    ASSERT_NE(copiedGun, nullptr);
    EXPECT_EQ(copiedRoot->target.get(), copiedGun);
    EXPECT_EQ(copiedRoot->peer.get(), copiedGun->getComponent<Probe>());
    EXPECT_EQ(copiedGun->getComponent<Probe>()->target.get(), outside);
    EXPECT_EQ(proto.getComponent<Probe>()->target.get(), &gun) << "the template is untouched";
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
}

TEST_F(LifecycleTest, FindsActiveComponentsDownUpAndAcrossTheScene) {
    GameObject* root = GameObject::create("root");
    GameObject* a = GameObject::create("a", root);
    GameObject* b = GameObject::create("b", a);
    GameObject* hidden = GameObject::create("hidden", root);
    root->addComponent<Probe>()->tag = "root";
    b->addComponent<Probe>()->tag = "b";
    hidden->addComponent<Probe>()->tag = "hidden";
    hidden->setActive(false);

    // Inactive objects are left out unless the argument is true, and the search includes the
    // object itself: root and b make two, hidden makes three.
    EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 2u);
    EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 3u);
    // The upward search also starts at the object itself, so b finds its own probe while a, which
    // has none, finds that of root.
    EXPECT_EQ(b->getComponentInParent<Probe>()->tag, "b");
    EXPECT_EQ(a->getComponentInParent<Probe>()->tag, "root");
    EXPECT_EQ(engine.world().findAll<Probe>().size(), 2u);
    EXPECT_EQ(engine.world().findByPath("root/a/b"), b);
}

TEST_F(LifecycleTest, FindAllKeepsToTheOrderBehavioursWereEnabledInThroughEveryChange) {
    World& world = engine.world();
    auto tags = [&] {
        std::vector<std::string> out;
        for (Probe* p : world.findAll<Probe>())
            out.push_back(p->tag);
        return out;
    };
    auto probe = [](GameObject* o, const char* tag) {
        auto* p = o->addComponent<Probe>();
        p->tag = tag;
        return p;
    };
    Probe* a = probe(GameObject::create("a"), "a");
    GameObject* bObject = GameObject::create("b");
    probe(bObject, "b");
    GameObject::create("k")->addComponent<Killer>();
    EXPECT_EQ(tags(), (std::vector<std::string>{"a", "b"}));
    // These are a and b plus the Killer on k, whose victim is unset, so it destroys nothing in the
    // later frame.
    EXPECT_EQ(world.findAll<Behaviour>().size(), 3u) << "a base type finds every kind";

    a->setEnabled(false);
    EXPECT_EQ(tags(), std::vector<std::string>{"b"});
    EXPECT_EQ(world.findFirst<Probe>()->tag, "b");
    // Disabling takes a out of the list and enabling appends it, so it lands behind b and not in
    // its old place.
    a->setEnabled(true);
    EXPECT_EQ(tags(), (std::vector<std::string>{"b", "a"})) << "enabled again, it comes last";

    GameObject* hidden = GameObject::create("c");
    hidden->setActive(false);
    // Added to an inactive object, so it joins the list at activation and not when it is added.
    probe(hidden, "c");
    EXPECT_EQ(tags(), (std::vector<std::string>{"b", "a"}));
    hidden->setActive(true);
    EXPECT_EQ(tags(), (std::vector<std::string>{"b", "a", "c"}));

    world.destroy(*bObject);
    engine.frame(0.02);
    EXPECT_EQ(tags(), (std::vector<std::string>{"a", "c"}));
    a->setEnabled(false);
    EXPECT_EQ(world.findFirst<Probe>()->tag, "c");
    // Asked for the first time only now, after all of that.
    EXPECT_EQ(world.findAll<Killer>().size(), 1u);
    // b is destroyed and a disabled, which leaves c and the Killer.
    EXPECT_EQ(world.findAll<Behaviour>().size(), 2u);
}

TEST_F(LifecycleTest, SceneLoadDestroysOrdinaryObjectsAndKeepsKeptOnes) {
    GameObject* kept = GameObject::create("kept");
    kept->keepAcrossScenes();
    Ref<GameObject> keptRef(kept), goneRef(GameObject::create("gone"));
    int notified = 0;
    std::string loadedName;
    engine.world().sceneLoaded.add([&](const std::string& n) {
        ++notified;
        loadedName = n;
    });
    // The builder is held until the frame closes; then the old objects go and fresh appears in the
    // new scene.
    engine.world().requestSceneLoad("Next", [](World& w) { w.createObject("fresh"); });
    EXPECT_TRUE(goneRef) << "loads wait for the end of the frame";
    engine.frame(kFrame);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(loadedName, "Next");
    EXPECT_EQ(engine.world().activeScene().name(), "Next");
    EXPECT_NE(engine.world().activeScene().findRoot("fresh"), nullptr);
}

TEST(Clock, PhysicsStepsFollowTheAccumulatedScaledTime) {
    struct Case {
        float timeScale;
        double frame;
        int frames;
        int expectedSteps;
    };
    // Steps follow the summed game time divided by 0.02 s: 60 frames of 1/60 s give 1 s and so 50
    // steps. At half speed a frame adds 0.01 s, so ten frames give five.
    const Case cases[] = {
        {1, 0.02, 10, 10},      // one step a frame
        {1, 1.0 / 60, 60, 50},  // 1 s of game time
        {1, 0.05, 4, 10},       // two or three a frame, ten in all
        {0.5, 0.02, 10, 5},     // half speed
        {0, 0.02, 10, 0},       // stopped
    };
    for (const Case& c : cases) {
        // A new engine per row, so that no leftover time from the previous row adds a step.
        Engine engine;
        engine.clock().setTimeScale(c.timeScale);
        int total = 0;
        for (int i = 0; i < c.frames; ++i) {
            engine.frame(c.frame);
            total += engine.lastPhysicsSteps();
        }
        EXPECT_EQ(total, c.expectedSteps) << "scale " << c.timeScale << " frame " << c.frame;
    }
}

TEST(Clock, TimeScaleZeroStopsGameTimeButNotRealTimeAndAStallIsClamped) {
    Engine engine;
    engine.frame(0.1);
    engine.clock().setTimeScale(0);
    engine.frame(0.1);
    // Game time keeps the first 0.1 s, while unscaled time counts both frames.
    EXPECT_NEAR(engine.clock().time(), 0.1, 1e-9);
    EXPECT_NEAR(engine.clock().unscaledTime(), 0.2, 1e-9);
    engine.clock().setTimeScale(1);
    engine.frame(5.0);  // a stall
    EXPECT_NEAR(engine.clock().deltaTime(), Clock::kMaxDeltaTime, 1e-9);
    // 0.1 + 0.1 + 5.0: the clamp shortens the delta but not the real time.
    EXPECT_NEAR(engine.clock().realtimeSinceStartup(), 5.2, 1e-9);
}

namespace {
// Leaves the loaded scene for the kept one from inside onCreate, so the scene's roots change while
// the load is still creating them.
class Keeper : public Behaviour {
    GS_COMPONENT(Keeper)
public:
    void onCreate() override { gameObject().keepAcrossScenes(); }
};
}  // namespace

TEST_F(LifecycleTest, AnOnCreateKeepingItsRootDoesNotSkipTheNextRootOfALoadedScene) {
    engine.world().requestSceneLoad("S", [](World& w) {
        w.createObject("keeper")->addComponent<Keeper>();
        // The tag is set after addComponent, yet next.create is expected below: onCreate has to
        // wait until the builder has set the field.
        w.createObject("next")->addComponent<Probe>()->tag = "next";
    });
    engine.frame(kFrame);
    // Walking the roots by index would step over next once keeper has left the place before it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "next.create"), calls.end());
    EXPECT_NE(engine.world().keptScene().findRoot("keeper"), nullptr);
}

TEST(Clock, RunForReturnsWhileGameTimeStandsStill) {
    Engine engine;
    engine.clock().setTimeScale(0);
    log::Capture log;
    // With a scale of 0 the requested second of game time can never pass, so runFor has to notice
    // that and return by itself.
    engine.runFor(1.0);
    EXPECT_TRUE(log.contains("runFor stopped: game time stood still"));
    EXPECT_EQ(engine.clock().time(), 0.0);
}
