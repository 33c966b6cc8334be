#pragma once

// Draws the eye to a button: a short squash-and-stretch of its scale every two seconds, from
// `delay` seconds of real time after its first frame for as long as the object lives.

#include "platform/core/Behaviour.h"
#include "platform/time/Routine.h"

namespace gs {

class ButtonShake final : public Behaviour {
    GS_COMPONENT(ButtonShake)

public:
    ButtonShake() = default;
    ButtonShake(const ButtonShake&) = default;

    void fields(FieldVisitor& v) override;

    // Real seconds before the first pulse.
    float delay = 0;

    void shakeRewardBtn();
    Routine realShakeRewardBtn();

    void onStart() override;
};

}  // namespace gs
