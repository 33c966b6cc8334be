/*
 * Keeps each object's pose as local values and works out world values on demand by recursing up
 * the parent chain. World setters convert into the parent's space and then go through the local
 * setters, which bump the write counter. No parent pointer is stored here: it is asked of the
 * owning GameObject each time, so reparenting needs no update in this class.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

namespace gs {

void Transform::setLocalPosition(Vec3 p) {
    localPos = p;
    ++writes;
}

void Transform::setLocalRotation(Quat q) {
    // Normalizing on every write stops rounding error from building up when callers feed back
    // products of rotations.
    localRot = q.normalized();
    ++writes;
}

void Transform::setLocalScale(Vec3 s) {
    localScl = s;
    ++writes;
}

Transform* Transform::parent() const {
    GameObject* p = owner->parentObject();
    return p ? &p->transform() : nullptr;
}

std::uint64_t Transform::chainVersion() const {
    std::uint64_t sum = 0;
    // Counts of 3 here and 5 on the parent give 8, and a write to either gives 9.
    for (const GameObject* o = owner; o; o = o->parentObject())
        sum += o->transform().writes;
    return sum;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(localPos) : localPos;
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRot : localRot;
}

void Transform::setRotation(Quat world) {
    Transform* p = parent();
    setLocalRotation(p ? p->rotation().inverse() * world : world);
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? scale(p->lossyScale(), localScl) : localScl;
}

void Transform::lookAt(Vec3 worldPoint, Vec3 upHint) {
    Vec3 dir = worldPoint - position();
    // The limit is on the squared length, so a point within about 1e-6 units gives no usable
    // direction and the rotation stays as it was.
    if (dir.sqrLength() < 1e-12f)
        return;
    setRotation(Quat::lookRotation(dir, upHint));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (5,0,0), local (1,0,0)
    // becomes (7,0,0) in the parent.
    Vec3 p = localPos + localRot * scale(localScl, local);
    Transform* par = parent();
    return par ? par->transformPoint(p) : p;
}

// Undoes transformPoint in reverse, outermost ancestor first. An axis with zero scale cannot be
// undone and yields 0 instead of infinity or NaN.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Transform* par = parent();
    Vec3 inParent = par ? par->inverseTransformPoint(world) : world;
    Vec3 d = localRot.inverse() * (inParent - localPos);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(d.x, localScl.x), safeDiv(d.y, localScl.y), safeDiv(d.z, localScl.z)};
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::trs(localPos, localRot, localScl);
    Transform* par = parent();
    return par ? par->localToWorldMatrix() * local : local;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    owner->setParentObject(newParent ? &newParent->gameObject() : nullptr, keepWorldPose);
}

size_t Transform::childCount() const {
    return owner->childCount();
}

Transform& Transform::child(size_t i) const {
    return owner->child(i).transform();
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // Starts at the parent, so a transform does not count as its own child.
    for (Transform* p = parent(); p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

}  // namespace gs
