#pragma once

#include "platform/core/Behaviour.h"

#include <string>

namespace gs {

// Puts its object's trail into a named sorting layer at a sorting order, before the first
// frame.
class TrailLayer : public Behaviour {
    GS_COMPONENT(TrailLayer)
public:
    TrailLayer() = default;
    TrailLayer(const TrailLayer&) = default;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    int sortingOrder = 0;
    std::string layerName;
};

}  // namespace gs
