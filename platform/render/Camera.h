#pragma once

// A perspective camera looking along its object's facing axis (+Z). Screen points are pixels
// from the lower-left corner of the screen, y up, with z the depth in world units along the
// facing axis.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Ray.h"

#include <cstdint>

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

    // Whether any of the sphere lies inside the view: between the clip planes and within the
    // field of view on both axes.
    bool seesSphere(Vec3 center, float radius) const;

    float aspect() const;
    // World to camera space (scale ignored) and camera space to clip space.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    void onEnable() override;
    void onDisable() override;

private:
    // The camera-space point at depth 1 behind a screen point.
    Vec3 unitDepthPoint(Vec3 screen) const;
    // Projection times view, kept while the camera's pose, settings and the screen stay as
    // they were: aim markers and the autopilot ask for many screen points a frame, and
    // working out and inverting the matrices each time cost more than the rest of them.
    const Mat4& viewProjection() const;

    struct Kept {
        Kept() = default;
        // A copy belongs to another camera, which works its own out.
        Kept(const Kept&) {}
        Kept& operator=(const Kept&) {
            valid = false;
            return *this;
        }
        bool valid = false;
        std::uint64_t chain = 0, parenting = 0;
        float fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0;
        int width = 0, height = 0;
        Mat4 viewProjection;
    };
    mutable Kept kept;
};

}  // namespace gs
