#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/render/Animator.h"
#include "platform/time/Timer.h"

#include <string_view>

namespace gs {

// A running figure that is also a ground target (its object carries a LandTarget too): it
// stands for `idleTime`, then runs on at `runSpeed`, and stops and goes limp when killed.
class Soldier final : public Behaviour {
    GS_COMPONENT(Soldier)
public:
    static constexpr std::string_view actionRun = "Run";

    Soldier() = default;
    Soldier(const Soldier&) = default;

    Ref<Animator> animator;
    float runSpeed = 4;
    float idleTime = 5;
    bool inRun = false;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void onUpdate() override;

    void onDie();

private:
    TimerHandle idleTimer;
};

}  // namespace gs
