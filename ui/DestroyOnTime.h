#pragma once

#include "platform/core/Behaviour.h"
#include "platform/time/Routine.h"

namespace gs {

// Removes its object `time` seconds after its first frame: seconds of game time, or of real
// time when `inDependenceTimeScale` (so it goes even while the game is paused).
class DestroyOnTime : public Behaviour {
    GS_COMPONENT(DestroyOnTime)
public:
    DestroyOnTime() = default;
    DestroyOnTime(const DestroyOnTime&) = default;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    float time = 0;
    bool inDependenceTimeScale = false;

private:
    Routine destroyLater();
};

}  // namespace gs
