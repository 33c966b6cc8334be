#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>

namespace gs {

class GameObject;

// Position, orientation and scale of a game object relative to its parent. The hierarchy
// itself (who owns whom) lives in GameObject; a Transform is always its object's member.
class Transform {
public:
    explicit Transform(GameObject& object) : owner(&object) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }

    Vec3 localPosition() const { return localPos; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRot; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScl; }
    void setLocalScale(Vec3 s);
    // Each angle in [0, 360).
    Vec3 localEulerAngles() const { return localRot.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;

    // The facing (+Z), up (+Y) and right (+X) axes in world space.
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    void lookAt(Vec3 worldPoint, Vec3 upHint = Vec3::up());
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Mat4 localToWorldMatrix() const;

    Transform* parent() const;
    // With `keepWorldPose` the object stays where it is in the world; otherwise its local
    // values are kept and it moves with its new parent. A null parent makes it a scene root.
    void setParent(Transform* parent, bool keepWorldPose = true);
    size_t childCount() const;
    Transform& child(size_t i) const;
    bool isChildOf(const Transform& ancestor) const;

    // Bumped by every write to this transform.
    unsigned version() const { return writes; }
    // Grows with every write to this transform or to one above it: while the object keeps
    // its parents (see GameObject::parentingVersion), the world pose is as it was as long as
    // this number is.
    std::uint64_t chainVersion() const;

private:
    GameObject* owner;
    Vec3 localPos{};
    Quat localRot{};
    Vec3 localScl{1, 1, 1};
    unsigned writes = 0;
};

}  // namespace gs
