/*
 * Drives an Animator through whole engine frames and checks which state it is in, what pose it
 * leaves and when its clip events arrive. Each test writes a controller as JSON, hands it to the
 * animator on the fixture's object, then steps the engine by frames of a known length. What comes
 * out is read back from the transforms, the sprite and a probe component on the same object. The
 * probe's type and methods are registered by name before a controller is set, since the clips name
 * them as text. Most expected numbers follow from frames times frame length.
 */
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gs;

namespace {

// Receives clip events, noting the real time at which each arrived.
class AnimProbe : public Behaviour {
    GS_COMPONENT(AnimProbe)
public:
    AnimProbe() = default;
    AnimProbe(const AnimProbe&) = default;
    std::vector<double> hiddenAt;
    int ticks = 0;
    // Unscaled time still advances when the time scale is 0, so the arrival can be measured there
    // too.
    void onHidden() { hiddenAt.push_back(Time::unscaledTime()); }
    void onTick() { ++ticks; }
};

class AnimatorTest : public testing::Test {
protected:
    // Thirty of these frames make half a second, the length of the Hide clip below.
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        ComponentRegistry::add<AnimProbe>();
        ComponentRegistry::addMethod<AnimProbe>("onHidden", &AnimProbe::onHidden);
        ComponentRegistry::addMethod<AnimProbe>("onTick", &AnimProbe::onTick);
        // The name is part of the warning that the trigger test looks for.
        object = engine.world().createObject("Dialog");
        probe = object->addComponent<AnimProbe>();
        animator = object->addComponent<Animator>();
    }

    // The assertion returns from this helper alone: when a document is refused, the reason is
    // reported, the animator gets no controller and the calling test goes on.
    void use(const char* json) {
        auto c = AnimatorController::fromJson(nlohmann::json::parse(json));
        ASSERT_TRUE(c.ok()) << c.error();
        Asset<AnimatorController> a;
        // The asset is filled by hand, so the controller needs no file or path.
        a.ptr = std::make_shared<AnimatorController>(std::move(c.value()));
        animator->setController(std::move(a));
    }

    // The length dt is in real seconds, before the time scale is applied: at scale 2, 15 default
    // frames are 0.25 s of real time and 0.5 s of game time.
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }

    // Each test runs on a new fixture, so it starts with its own engine and world. The raw
    // pointers below refer to things made in that world and are not deleted here.
    Engine engine;
    GameObject* object = nullptr;
    AnimProbe* probe = nullptr;
    Animator* animator = nullptr;
};

// Hide shrinks the object from full size to nothing in half a second, with its event on the last
// key. No transition leads out of Hide, so once entered it stays the current state.
constexpr const char* kDialog = R"({
  "updateMode": "%s",
  "defaultState": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "Hide", "clip": {
      "curves": [{"property": "localScale", "keys": [
        {"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [0, 0, 0]}]}],
      "events": [{"time": 0.5, "method": "AnimProbe.onHidden"}]}}
  ],
  "transitions": [{"from": "Idle", "to": "Hide", "trigger": "hide"}]
})";

std::string dialog(const char* mode) {
    std::string s = kDialog;
    // Plain text replacement, not printf formatting: the two characters of the mark give way to
    // the mode.
    return s.replace(s.find("%s"), 2, mode);
}

TEST_F(AnimatorTest, UnscaledTriggerReachesItsStateAndFiresItsEventWhileTimeStandsStill) {
    // The temporary string lives until the end of this statement, long enough for the controller
    // to be parsed from it.
    use(dialog("unscaled").c_str());
    EXPECT_TRUE(animator->currentStateInfo().isName("Idle")) << "the default state from the start";
    frames(3);
    Time::setTimeScale(0);

    // Taken after the last frame without the trigger, so the event must come 30 frames, or 0.5 s,
    // after it.
    const double before = Time::unscaledTime();
    animator->setTrigger("hide");
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hide");
    EXPECT_FALSE(animator->isTriggerSet("hide")) << "the transition used the trigger";

    // The frame that took the transition already played the clip, so 29 frames have run: 29/60 s
    // of 0.5 s is 29/30 of the way, which leaves a scale of about 0.033.
    frames(28);
    EXPECT_TRUE(probe->hiddenAt.empty());
    EXPECT_NEAR(object->transform().localScale().x, 1 - 29.0 / 30, 1e-4);
    frames(1);
    ASSERT_EQ(probe->hiddenAt.size(), 1u);
    EXPECT_NEAR(probe->hiddenAt[0] - before, 0.5, 1e-6) << "at the clip time, in real time";
    EXPECT_EQ(object->transform().localScale(), Vec3::zero());

    // Another real second in the same state: the clip does not loop, so its end must not fire the
    // event again.
    frames(60);
    EXPECT_EQ(probe->hiddenAt.size(), 1u) << "an event fires once per pass of its clip";
}

TEST_F(AnimatorTest, ScaledAnimatorStandsStillAtTimeScaleZero) {
    use(dialog("scaled").c_str());
    Time::setTimeScale(0);
    animator->setTrigger("hide");
    // Two seconds of real time but none of game time: the state changes, while the clip stays at
    // its first key.
    frames(120);
    EXPECT_EQ(animator->currentStateName(), "Hide") << "a trigger needs no time";
    EXPECT_TRUE(probe->hiddenAt.empty());
    EXPECT_EQ(object->transform().localScale(), Vec3::one());

    Time::setTimeScale(2);
    // 15 frames of 1/60 s at scale 2 add up to 0.5 s, which just reaches the event.
    frames(15);
    EXPECT_EQ(probe->hiddenAt.size(), 1u) << "half a second of game time in a quarter of real time";
}

TEST_F(AnimatorTest, ClipEndsCarryTheirOvershootIntoTheNextState) {
    // Clips with a length and no curves serve as plain timers here.
    use(R"({
      "states": [
        {"name": "Show", "clip": {"length": 0.25}},
        {"name": "Idle", "clip": {"length": 1}}
      ],
      "transitions": [{"from": "Show", "to": "Idle", "onClipEnd": true}]
    })");
    EXPECT_EQ(animator->currentStateName(), "Show") << "without a default, the first state";
    EXPECT_EQ(animator->stateLength("Show"), 0.25f);
    // Two frames reach 0.2 s, short of the end at 0.25 s. The third reaches 0.3 s, and the 0.05 s
    // left over must be spent in Idle. Idle is 1 s long, so its normalized time is the same
    // number.
    frames(2, 0.1);
    EXPECT_EQ(animator->currentStateName(), "Show");
    frames(1, 0.1);
    AnimatorStateInfo info = animator->currentStateInfo();
    EXPECT_TRUE(info.isName("Idle"));
    EXPECT_NEAR(info.time, 0.05, 1e-6);
    EXPECT_NEAR(info.normalizedTime, 0.05, 1e-6);
}

// A clip that runs out into a state without a clip leaves its last key in place, whatever the
// frame that crosses its end: doors that close to scale 0 and put themselves away stay put away,
// not a sliver on screen at the pose of the frame before the end.
TEST_F(AnimatorTest, AClipEndingIntoAStateWithoutAClipLeavesItsLastKey) {
    // A child of the animated object, because the paths in the curves start from there.
    GameObject* door = engine.world().createObject("Door", object);
    use(R"({
      "defaultState": "Opening",
      "states": [
        {"name": "Opening", "clip": {"curves": [
          {"path": "Door", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.45, "value": [0, 1, 1]}]},
          {"path": "Door", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.45, "value": false}]}
        ]}},
        {"name": "Open"}
      ],
      "transitions": [{"from": "Opening", "to": "Open", "onClipEnd": true}]
    })");
    // At 0.4 s of 0.45 s the width is 1 - 0.4 / 0.45, about 0.11. The active curve does not blend:
    // it keeps true until its next key is reached.
    frames(4, 0.1);
    EXPECT_NEAR(door->transform().localScale().x, 1 - 0.4 / 0.45, 1e-5);
    EXPECT_TRUE(door->activeSelf());
    // The fifth frame goes from 0.4 s to 0.5 s, past the end and into Open. The last keys must be
    // applied on the way out, as Open has no clip to apply anything.
    frames(1, 0.1);
    EXPECT_EQ(animator->currentStateName(), "Open");
    // Compared exactly: this has to be the value of the key, not one blended close to it.
    EXPECT_EQ(door->transform().localScale().x, 0);
    EXPECT_FALSE(door->activeSelf());
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionUsesThem) {
    // The last transition has no "from", so it can be taken in any state.
    use(R"({
      "defaultState": "Idle",
      "states": [{"name": "Idle"}, {"name": "Show"}, {"name": "Hide"}],
      "transitions": [
        {"from": "Idle", "to": "Show", "trigger": "show"},
        {"from": "Show", "to": "Hide", "trigger": "hide"},
        {"to": "Idle", "trigger": "reset"}
      ]
    })");
    // No transition out of Idle uses this trigger, so it stays set through all five frames.
    animator->setTrigger("hide");
    frames(5);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->isTriggerSet("hide"));
    animator->setTrigger("show");
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hide") << "show, then the waiting hide, in one step";
    animator->setTrigger("reset");
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle") << "from any state";

    animator->setTrigger("hide");
    // Cleared before a frame runs, so no transition gets to see it.
    animator->resetTrigger("hide");
    EXPECT_FALSE(animator->isTriggerSet("hide"));

    log::Capture logs;
    animator->setTrigger("jump");
    EXPECT_TRUE(logs.contains("animator on 'Dialog': no trigger 'jump'"));
    EXPECT_FALSE(animator->play("Nowhere"));
    // The state is switched at once: its name is read below with no frame in between.
    EXPECT_TRUE(animator->play("Show"));
    EXPECT_EQ(animator->currentStateName(), "Show");
}

TEST_F(AnimatorTest, ClipsKeyTransformsTintAndChildActivation) {
    // Badge sits under Glow and Glow under the animated object, which gives the path "Glow/Badge".
    // Badge starts inactive, as its first key has it.
    GameObject* child = engine.world().createObject("Glow", object);
    auto* sprite = child->addComponent<SpriteRenderer>();
    GameObject* badge = engine.world().createObject("Badge", child);
    badge->setActive(false);
    use(R"({
      "states": [{"name": "Pulse", "clip": {
        "curves": [
          {"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [10, 20, 0]}]},
          {"path": "Glow", "property": "localEulerAngles", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]},
          {"path": "Glow", "property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1]}]},
          {"path": "Glow", "property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
          {"path": "Glow/Badge", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.6, "value": true}]}
        ]}}]
    })");
    // Half a second of a one-second clip puts the blended values halfway, while Badge still waits
    // for its key at 0.6 s.
    frames(5, 0.1);
    EXPECT_TRUE(nearlyEqual(object->transform().localPosition(), {5, 10, 0}));
    EXPECT_NEAR(child->transform().localEulerAngles().z, 45, 1e-3);
    Color c = sprite->color();
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f) << "three colour numbers leave the keyed alpha alone";
    EXPECT_FALSE(badge->activeSelf());
    frames(1, 0.1);
    EXPECT_TRUE(badge->activeSelf());

    // A disabled animator holds its pose and its place in the clip.
    animator->setEnabled(false);
    // The clip stays at 0.6 s, so x remains 6 through these 0.3 s.
    frames(3, 0.1);
    EXPECT_TRUE(nearlyEqual(object->transform().localPosition(), {6, 12, 0}));
    animator->setEnabled(true);
    // Play resumes from 0.6 s and reaches 0.7 s, so x is 7. Had the disabled time counted, the
    // clip would be at its end with x at 10.
    frames(1, 0.1);
    EXPECT_TRUE(nearlyEqual(object->transform().localPosition(), {7, 14, 0}));
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsEveryPass) {
    use(R"({"states": [{"name": "Blink", "clip": {"length": 0.2, "loop": true,
            "events": [{"time": 0, "method": "AnimProbe.onTick"}, {"time": 0.1, "method": "AnimProbe.onTick"}]}}]})");
    // Ten frames make 1 s, five passes of 0.2 s with two events each. The last frame lands on the
    // start of the sixth pass, whose event at 0 is the eleventh.
    frames(10, 0.1);
    EXPECT_EQ(probe->ticks, 11) << "at 0 and 0.1 of five passes, and the sixth pass's start";
}

TEST_F(AnimatorTest, MalformedControllersAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Every text here is well-formed JSON, so it parses and the refusal comes from the
    // controller's own checks. The second string is a fragment of the expected reason, not the
    // whole message.
    const Case cases[] = {
        {R"({"states": []})", "'states': expected a list of at least one state"},
        {R"({"states": [{"name": "A"}], "updateMode": "fast"})", "'updateMode'"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "'defaultState' names no state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "two states named 'A'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "B", "trigger": "t"}]})",
         "goes to 'B', which is no state"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})",
         "neither a trigger nor onClipEnd"},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]}}]})",
         "no property 'size'"},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "localScale", "keys": [{"time": 0, "value": 1}]}]}}]})",
         "expected 3 numbers"},
        {R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "method": "onDone"}]}}]})",
         "is not TypeName.method"},
        {R"({"states": [{"name": "A"}], "speed": 2})", "unknown key 'speed'"},
    };
    for (const Case& c : cases) {
        auto r = AnimatorController::fromJson(nlohmann::json::parse(c.json));
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

}  // namespace
