#include "monetization/ads/ButtonShake.h"

#include "platform/core/GameObject.h"
#include "platform/time/Timer.h"
#include "platform/tween/Tween.h"

namespace gs {

namespace {
constexpr double kPulsePause = 2.0;
}

void ButtonShake::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("delay", delay);
}

void ButtonShake::onStart() {
    startTimer(
        *this, delay, [this] { shakeRewardBtn(); }, Timeline::Real);
}

void ButtonShake::shakeRewardBtn() {
    // A button put away for now (a video button with no video to offer) has no pulse to play;
    // the next one is due as usual, in case it comes back.
    if (!gameObject().activeInHierarchy()) {
        startTimer(
            *this, kPulsePause, [this] { shakeRewardBtn(); }, Timeline::Real);
        return;
    }
    startRoutine(*this, realShakeRewardBtn());
}

Routine ButtonShake::realShakeRewardBtn() {
    Transform& t = gameObject().transform();
    // Each step's wait is as long as its tween; the tween is finished off when the wait ends,
    // because the wait can end in the frame before the tween's last step and the next step
    // would start short of the full squash or stretch.
    Tween step = tweenScale(t, Vec3::one() * 0.8f, 0.1f).setOwner(*this);
    co_await realSeconds(0.1);
    step.kill(true);
    step = tweenScale(t, Vec3::one() * 1.1f, 0.1f).setOwner(*this);
    co_await realSeconds(0.1);
    step.kill(true);
    step = tweenScale(t, Vec3::one(), 0.067f).setOwner(*this);
    co_await realSeconds(0.067);
    step.kill(true);
    startTimer(
        *this, kPulsePause, [this] { shakeRewardBtn(); }, Timeline::Real);
}

}  // namespace gs
