#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// The screen cut-out adapter. No device counts as having a notch, so layouts never move;
// the cut heights are the pixels a notched screen would lose at its top and bottom.
class UIAdapter : public Behaviour {
    GS_COMPONENT(UIAdapter)
public:
    UIAdapter() = default;
    UIAdapter(const UIAdapter&) = default;

    bool isIphoneX() const { return false; }
    int getTopCut() const { return 75; }
    int getBottomCut() const { return 70; }
};

}  // namespace gs
