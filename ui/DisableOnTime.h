#pragma once

#include "platform/core/Behaviour.h"
#include "platform/time/Routine.h"

namespace gs {

// Switches its object off `time` seconds after each time it is switched on: seconds of game
// time, or of real time when `inDependenceTimeScale`. Every enabling starts the wait anew.
class DisableOnTime : public Behaviour {
    GS_COMPONENT(DisableOnTime)
public:
    DisableOnTime() = default;
    DisableOnTime(const DisableOnTime&) = default;

    void fields(FieldVisitor& v) override;
    void onEnable() override;

    float time = 0;
    bool inDependenceTimeScale = false;

private:
    Routine disableLater();
};

}  // namespace gs
