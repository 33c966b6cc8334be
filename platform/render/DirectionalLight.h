#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

namespace gs {

// The scene's sun: light travels along the object's facing axis.
class DirectionalLight : public Behaviour {
    GS_COMPONENT(DirectionalLight)
public:
    DirectionalLight() = default;
    DirectionalLight(const DirectionalLight&) = default;

    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("color", color);
        v.field("intensity", intensity);
        v.field("ambient", ambient);
    }

    Vec3 direction() const { return transform().forward(); }

    Color color = Color::white();
    float intensity = 1;
    // Light that reaches surfaces facing away from the sun.
    Color ambient = {0.35f, 0.38f, 0.45f, 1};
};

}  // namespace gs
