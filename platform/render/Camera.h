#pragma once

// A perspective camera looking along its object's facing axis (+Z). Screen points are pixels
// from the lower-left corner of the screen, y up, with z the depth in world units along the
// facing axis.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Ray.h"

namespace gs {

class Camera final : public Behaviour {
    GS_COMPONENT(Camera)
public:
    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;

    // Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // The camera game code means by "the main camera".
    bool isMain = false;

    void fields(FieldVisitor& v) override;

    // The first enabled camera marked isMain, or null.
    static Camera* main();

    Vec3 worldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through a screen point (its z is ignored).
    Ray screenPointToRay(Vec3 screen) const;
    // The world point at depth `screen.z` behind a screen point.
    Vec3 screenToWorldPoint(Vec3 screen) const;

    float aspect() const;
    // World to camera space (scale ignored) and camera space to clip space.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    void onEnable() override;
    void onDisable() override;

private:
    // The camera-space point at depth 1 behind a screen point.
    Vec3 unitDepthPoint(Vec3 screen) const;
};

}  // namespace gs
