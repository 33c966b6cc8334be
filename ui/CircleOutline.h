#pragma once

#include "ui/ModifiedShadow.h"

namespace gs {

// An outline sampled on `circleCount` rings out to the effect distance: the innermost ring
// has `firstSample` copies, each further ring `sampleIncrement` more, and neighbouring rings
// are turned half a step against each other so their samples interleave.
class CircleOutline : public ModifiedShadow {
    GS_COMPONENT(CircleOutline)
public:
    CircleOutline() = default;
    CircleOutline(const CircleOutline&) = default;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void ModifyVertices(std::vector<UiVertex>& list) override;

    int circleCount() const { return circles; }
    // At least 1.
    void setCircleCount(int value);
    int firstSample() const { return first; }
    // At least 2.
    void setFirstSample(int value);
    int sampleIncrement() const { return increment; }
    // At least 1.
    void setSampleIncrement(int value);

private:
    int circles = 2;
    int first = 4;
    int increment = 2;
};

}  // namespace gs
