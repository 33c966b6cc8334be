#pragma once

#include "enemies/EnemyDispatcher.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

// The tap-to-begin gate of a level scene, on an object with a UI button. The first tap
// releases the dispatcher and loads the scene afresh; the gate of the reloaded scene opens at
// once, without a second reload.
class TapToStart final : public Behaviour {
    GS_COMPONENT(TapToStart)
public:
    TapToStart() = default;
    TapToStart(const TapToStart&) = default;

    // True only between a tap and the creation of the reloaded scene's gate.
    static inline bool start = false;

    // May be empty: the gate then only hides and reloads.
    Ref<EnemyDispatcher> enemyDispatcher;

    void fields(FieldVisitor& v) override;
    void onCreate() override;

    void onClick();
};

}  // namespace gs
