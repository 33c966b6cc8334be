#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gs {

namespace {
// Enabled cameras in the order they were enabled; a scene has a handful, and the main
// camera is asked for every frame by many behaviours.
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::~Camera() {
    std::erase(enabledCameras(), this);
}

void Camera::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("fieldOfView", fieldOfView);
    v.field("nearClipPlane", nearClipPlane);
    v.field("farClipPlane", farClipPlane);
    v.field("isMain", isMain);
}

Camera* Camera::main() {
    for (Camera* c : enabledCameras())
        if (c->isMain)
            return c;
    return nullptr;
}

void Camera::onEnable() {
    enabledCameras().push_back(this);
}

void Camera::onDisable() {
    std::erase(enabledCameras(), this);
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    return Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
    return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

const Mat4& Camera::viewProjection() const {
    const std::uint64_t chain = transform().chainVersion();
    const std::uint64_t parenting = GameObject::parentingVersion();
    const int width = Screen::width(), height = Screen::height();
    if (!kept.valid || kept.chain != chain || kept.parenting != parenting ||
        kept.fieldOfView != fieldOfView || kept.nearClipPlane != nearClipPlane ||
        kept.farClipPlane != farClipPlane || kept.width != width || kept.height != height) {
        kept.viewProjection = projectionMatrix() * viewMatrix();
        kept.valid = true;
        kept.chain = chain;
        kept.parenting = parenting;
        kept.fieldOfView = fieldOfView;
        kept.nearClipPlane = nearClipPlane;
        kept.farClipPlane = farClipPlane;
        kept.width = width;
        kept.height = height;
    }
    return kept.viewProjection;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    // The renderer's own transform, so markers sit exactly where things are drawn.
    float clip[4];
    viewProjection().transform4(world, clip);
    float depth = clip[3];
    // A point in the camera's plane has no projection; keep the sign and stay finite.
    float w = std::fabs(depth) > 1e-6f ? depth : std::copysign(1e-6f, depth);
    return {(clip[0] / w + 1) * 0.5f * static_cast<float>(Screen::width()),
            (clip[1] / w + 1) * 0.5f * static_cast<float>(Screen::height()), depth};
}

bool Camera::seesSphere(Vec3 center, float radius) const {
    const Transform& t = transform();
    const Vec3 d = center - t.position();
    const float z = dot(d, t.forward());
    if (z < nearClipPlane - radius || z > farClipPlane + radius)
        return false;
    // Each side plane of the view through the camera: the sphere is out when its centre lies
    // beyond the plane by more than its radius.
    const float tanY = portable::tan(fieldOfView * kDeg2Rad * 0.5f);
    const float tanX = tanY * aspect();
    const auto within = [&](float across, float tanHalf) {
        return (std::fabs(across) - tanHalf * z) <= radius * std::sqrt(1 + tanHalf * tanHalf);
    };
    return within(dot(d, t.right()), tanX) && within(dot(d, t.up()), tanY);
}

Vec3 Camera::unitDepthPoint(Vec3 screen) const {
    float ndcX = screen.x / static_cast<float>(Screen::width()) * 2 - 1;
    float ndcY = screen.y / static_cast<float>(Screen::height()) * 2 - 1;
    float tanHalf = portable::tan(fieldOfView * kDeg2Rad * 0.5f);
    return {ndcX * tanHalf * aspect(), ndcY * tanHalf, 1};
}

Ray Camera::screenPointToRay(Vec3 screen) const {
    const Transform& t = transform();
    Vec3 local = unitDepthPoint(screen);
    Quat r = t.rotation();
    return {t.position() + r * (local * nearClipPlane), (r * local).normalized()};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * (unitDepthPoint(screen) * screen.z);
}

}  // namespace gs
