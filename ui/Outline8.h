#pragma once

#include "ui/ModifiedShadow.h"

namespace gs {

// The cheap outline: eight copies at the corners and edge middles of the effect distance.
class Outline8 : public ModifiedShadow {
    GS_COMPONENT(Outline8)
public:
    Outline8() = default;
    Outline8(const Outline8&) = default;

    void ModifyVertices(std::vector<UiVertex>& list) override;
};

}  // namespace gs
