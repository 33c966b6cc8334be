#pragma once

#include "ui/ModifiedShadow.h"

namespace gs {

// An outline sampled on a grid: (2·halfSampleCountX + 1) by (2·halfSampleCountY + 1) copies
// spread evenly over the effect distance in each direction, the graphic itself drawn last.
class BoxOutline : public ModifiedShadow {
    GS_COMPONENT(BoxOutline)
public:
    static constexpr int maxHalfSampleCount = 20;

    BoxOutline() = default;
    BoxOutline(const BoxOutline&) = default;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void ModifyVertices(std::vector<UiVertex>& list) override;

    int halfSampleCountX() const { return halfX; }
    // Clamped into 1 … maxHalfSampleCount.
    void setHalfSampleCountX(int value);
    int halfSampleCountY() const { return halfY; }
    void setHalfSampleCountY(int value);

private:
    int halfX = 1;
    int halfY = 1;
};

}  // namespace gs
