#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// A plain replay button: a click loads the scene on screen again, at once, without the cover.
class ReplayBtn final : public Behaviour {
    GS_COMPONENT(ReplayBtn)
public:
    ReplayBtn() = default;
    ReplayBtn(const ReplayBtn&) = default;

    void onStart() override;

    void onClick();
};

}  // namespace gs
