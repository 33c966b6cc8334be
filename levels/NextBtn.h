#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// A plain next-level button: a click moves the level on and loads it behind the cover.
class NextBtn final : public Behaviour {
    GS_COMPONENT(NextBtn)
public:
    NextBtn() = default;
    NextBtn(const NextBtn&) = default;

    void onStart() override;

    void onClick();
};

}  // namespace gs
