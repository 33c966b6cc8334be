/*
 * Plays the clips of a state machine on an object and its descendants. Each update, advance
 * follows the transitions that are ready, moves the current state's clock, firing clip events as
 * it passes them, follows transitions again and then writes the curves' values to their targets.
 * The current state, its time, the event cursor and the set triggers carry over between updates;
 * entering a state resets the time and the cursor together. Event methods run in the middle of a
 * step and may change the state or the controller, so code after such a call cannot assume either
 * is still the same.
 */
#include "platform/render/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/ColorTarget.h"
#include "platform/time/Time.h"
#include "platform/time/Timeline.h"

#include <algorithm>

namespace gs {

namespace {
// Bounds the transitions one step may follow, so a loop of empty states cannot hang a frame.
constexpr int kMaxTransitionsPerStep = 8;
// Bounds the passes of a looping clip in one step (a stall frame of a very short clip).
constexpr int kMaxLoopsPerStep = 64;
}  // namespace

// Only the settings are copied. The current state, its time and the pending triggers stay behind,
// so a copy does not resume where the source was.
Animator::Animator(const Animator& o)
    : Behaviour(o), speed(o.speed), controllerAsset(o.controllerAsset) {}

void Animator::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("controller", controllerAsset);
    v.field("speed", speed);
}

void Animator::setController(Asset<AnimatorController> c) {
    controllerAsset = std::move(c);
    // State and trigger indices mean nothing under another controller. With -1 the next advance
    // enters the new default state, and until then nothing is posed.
    state = -1;
    triggerSet.clear();
}

void Animator::onUpdate() {
    const AnimatorController* c = controller();
    if (!c)
        return;
    advance(c->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::setTrigger(std::string_view name) {
    const AnimatorController* c = controller();
    const int i = c ? c->triggerIndex(name) : -1;
    if (i < 0) {
        if (warned.emplace(name).second)
            log::warn("animator on '{}': no trigger '{}'", gameObject().name(), name);
        return;
    }
    // A trigger can be set before advance has sized the flags for this controller. Resizing keeps
    // the flags already set.
    triggerSet.resize(c->triggers.size());
    triggerSet[i] = true;
}

void Animator::resetTrigger(std::string_view name) {
    const AnimatorController* c = controller();
    const int i = c ? c->triggerIndex(name) : -1;
    if (i >= 0 && static_cast<size_t>(i) < triggerSet.size())
        triggerSet[i] = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
    const AnimatorController* c = controller();
    const int i = c ? c->triggerIndex(name) : -1;
    return i >= 0 && static_cast<size_t>(i) < triggerSet.size() && triggerSet[i];
}

std::string_view Animator::currentStateName() const {
    return currentStateInfo().name;
}

// Before the first advance this reports the default state at time 0. The time is not clamped, so a
// clip of 0.5 seconds that does not loop gives a normalizedTime of 1.5 once 0.75 seconds have
// passed.
AnimatorStateInfo Animator::currentStateInfo() const {
    const AnimatorController* c = controller();
    if (!c)
        return {};
    const auto& s = c->states[state >= 0 ? state : c->defaultState];
    AnimatorStateInfo info;
    info.name = s.name;
    info.time = state >= 0 ? stateTime : 0;
    info.length = s.length();
    info.normalizedTime = info.length > 0 ? info.time / info.length : 0;
    return info;
}

float Animator::stateLength(std::string_view name) const {
    const AnimatorController* c = controller();
    const int i = c ? c->stateIndex(name) : -1;
    return i >= 0 ? c->states[i].length() : 0;
}

// Jumps to the state whatever the transitions say, and restarts it if it is already current.
// Triggers stay set, and the new pose shows only at the next advance.
bool Animator::play(std::string_view name) {
    const AnimatorController* c = controller();
    const int i = c ? c->stateIndex(name) : -1;
    if (i < 0) {
        log::warn("animator on '{}': no state '{}'", gameObject().name(), name);
        return false;
    }
    enter(i, 0);
    return true;
}

void Animator::enter(int stateIndex, double time) {
    state = stateIndex;
    stateTime = 0;
    eventCursor = -1;
    if (time > 0)
        runTime(time);
}

void Animator::advance(double seconds) {
    // Events may replace the controller or destroy the object; keep this one alive.
    std::shared_ptr<AnimatorController> c = controllerAsset.ptr;
    if (!c)
        return;
    // The code below indexes the states with this value unchecked, so it has to fit the controller
    // first.
    if (state < 0 || static_cast<size_t>(state) >= c->states.size())
        enter(c->defaultState, 0);
    triggerSet.resize(c->triggers.size());

    // Both loops draw on one budget. The first lets triggers set since the last step act before
    // time moves; the second lets a clip that ends in this step hand over at once.
    int hops = 0;
    while (hops < kMaxTransitionsPerStep && followTransition())
        ++hops;
    runTime(seconds * speed * c->states[state].speed);
    while (hops < kMaxTransitionsPerStep && followTransition())
        ++hops;
    if (controllerAsset.ptr == c)
        applyPose();
}

bool Animator::followTransition() {
    const AnimatorController& c = *controllerAsset.ptr;
    const float length = c.states[state].length();
    const bool clipEnded = isDue(stateTime, length);
    // The first transition that qualifies wins, so their order is their priority. A negative
    // `from` matches every state.
    for (const auto& t : c.transitions) {
        if (t.from >= 0 && t.from != state)
            continue;
        if (t.trigger >= 0 && !triggerSet[t.trigger])
            continue;
        if (t.onClipEnd && !clipEnded)
            continue;
        // A trigger is used up only when its transition is taken; one still waiting for the clip's
        // end keeps it set for a later step.
        if (t.trigger >= 0)
            triggerSet[t.trigger] = false;
        // A clip that runs out leaves its last key in place: the state after it may have no
        // clip to pose anything (the cover's doors closing into "Open" are put away by it).
        if (t.onClipEnd)
            applyPose();
        // Time past the clip's end carries into the next state, so a chain of clips keeps
        // its timing whatever the frame rate.
        const double carry = t.onClipEnd ? std::max(0.0, stateTime - length) : 0.0;
        // With a clip of 0.5 seconds and a state time of 0.6, the next state starts 0.1 seconds
        // in, and its events up to there fire during this call.
        enter(t.to, carry);
        return true;
    }
    return false;
}

void Animator::runTime(double seconds) {
    const AnimatorController& c = *controllerAsset.ptr;
    const auto& s = c.states[state];
    const float length = s.length();
    // Negative time counts as zero, so a negative speed holds the clip still instead of playing it
    // backwards.
    double t = stateTime + std::max(0.0, seconds);
    bool exitsAtEnd = false;
    for (const auto& tr : c.transitions)
        if (tr.onClipEnd && (tr.from < 0 || tr.from == state))
            exitsAtEnd = true;
    // A looping clip with a transition waiting on its end must not wrap, or its time would drop
    // back before followTransition could see the end.
    if (s.clip && s.clip->loop && length > 0 && !exitsAtEnd) {
        // From 0.4 in a clip of 0.5 seconds, a step of 0.3 reaches 0.7: the events left up to 0.5
        // fire, the time becomes 0.2 and the cursor restarts, so the call after the loop fires
        // those up to 0.2.
        for (int loops = 0; isDue(t, length) && loops < kMaxLoopsPerStep; ++loops) {
            fireEvents(length);
            t -= length;
            eventCursor = -1;
        }
        // Passes beyond the loop limit are dropped here without firing their events.
        t = std::fmod(t, static_cast<double>(length));
    }
    stateTime = t;
    fireEvents(t);
}

void Animator::fireEvents(double upTo) {
    const AnimatorController& c = *controllerAsset.ptr;
    const auto& clip = c.states[state].clip;
    if (!clip) {
        eventCursor = std::max(eventCursor, upTo);
        return;
    }
    const int firingState = state;
    for (const auto& e : clip->events) {
        if (e.time <= eventCursor)
            continue;
        // Relies on the events being sorted by time.
        if (!isDue(upTo, e.time))
            break;
        eventCursor = e.time;
        ComponentRegistry::invoke(gameObject(), e.method);
        // The call may have switched the animator off, changed state or replaced the clip.
        if (!isActiveAndEnabled() || state != firingState || controllerAsset.get() != &c)
            return;
    }
    eventCursor = std::max(eventCursor, upTo);
}

void Animator::applyPose() {
    const AnimatorController& c = *controllerAsset.ptr;
    const auto& s = c.states[state];
    if (!s.clip)
        return;
    // The state's time may run on past the clip, which then holds its last values.
    const float t = static_cast<float>(std::min<double>(stateTime, s.clip->length));
    for (const auto& curve : s.clip->curves) {
        GameObject* target =
            curve.path.empty() ? &gameObject() : gameObject().findByPath(curve.path);
        if (!target) {
            if (warned.emplace(curve.path).second)
                log::warn("animator on '{}': no object at '{}'", gameObject().name(), curve.path);
            continue;
        }
        const auto v = curve.sample(t);
        Transform& tr = target->transform();
        using P = AnimationClip::Property;
        switch (curve.property) {
            case P::LocalPosition:
                tr.setLocalPosition({v[0], v[1], v[2]});
                break;
            case P::LocalScale:
                tr.setLocalScale({v[0], v[1], v[2]});
                break;
            case P::LocalEulerAngles:
                tr.setLocalEulerAngles({v[0], v[1], v[2]});
                break;
            case P::Color:
            case P::Alpha:
                if (auto* ct = target->getComponent<ColorTarget>()) {
                    // Starting from the present colour keeps what the curve does not key: the
                    // alpha under a three-number colour, the colour under an alpha curve.
                    Color col = ct->color();
                    if (curve.property == P::Alpha) {
                        col.a = v[0];
                    } else {
                        col = {v[0], v[1], v[2], curve.components == 4 ? v[3] : col.a};
                    }
                    ct->setColor(col);
                }
                break;
            case P::Active:
                if (target->activeSelf() != (v[0] >= 0.5f))
                    target->setActive(v[0] >= 0.5f);
                break;
        }
    }
}

}  // namespace gs
