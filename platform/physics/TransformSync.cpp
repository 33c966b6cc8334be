#include "platform/physics/TransformSync.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/ColliderShapes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace gs::detail {

namespace {

using Mode = ColliderProxy::Mode;

// Bullet takes a mass of 0 to mean immovable, so zero and negative masses are raised to this.
constexpr float kMinMass = 1e-4f;

Pose worldPose(const Collider& c) {
    const Transform& t = c.transform();
    return {t.transformPoint(c.center), t.rotation()};
}

// The collider's pose in its body's frame, built from the local transforms in between so it
// stays bit-for-bit the same while they do, however the body itself moves.
Pose poseInBody(const Collider& c, const Rigidbody& b) {
    // Walks from the collider up to, but not including, the body's object, and applies the body's
    // scale last. A centre of (1, 0, 0) on an unrotated child with scale 2 at (0, 3, 0) becomes
    // (2, 3, 0); under a body of scale 2 it ends at (4, 6, 0).
    Vec3 p = c.center;
    Quat r;
    const GameObject* bodyObject = &b.gameObject();
    for (const GameObject* o = &c.gameObject(); o && o != bodyObject; o = o->parentObject()) {
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation() * scale(t.localScale(), p);
        r = t.localRotation() * r;
    }
    return {scale(b.transform().lossyScale(), p), r};
}

// A child's place in its body's compound, which is centred on the body's centre of mass.
btTransform childTransform(const BodyProxy& bp, const Pose& inBody) {
    // With the centre of mass at (0, 1, 0), a child at (0, 3, 0) in the body's frame sits at (0,
    // 2, 0) in the compound.
    return btTransform(btQuaternion::getIdentity(), toBullet(-bp.centerOfMass)) * toBullet(inBody);
}

bool isSolid(const Collider& c, const ColliderShape& s) {
    return !c.isTrigger && s.kind != ColliderShape::Kind::Mesh;
}

// How far ahead along its path, in seconds of flight, a coasting body's bounds are filed, and
// how much wider than it they are. Otherwise a bullet leaves its bounds every step and is taken
// out of the broadphase tree and put back each time, and a player's bullet that slides onto the
// line of sight leaves them sideways. Longer and wider bounds meet more colliders they never
// touch, each then a narrowphase test every step; these were the cheapest over several fights.
constexpr float kFiledAhead = 0.2f;
constexpr float kFiledAside = 0.5f;

bool holds(const btBroadphaseProxy& filed, const btVector3& lo, const btVector3& hi) {
    for (int i = 0; i < 3; ++i)
        if (lo[i] < filed.m_aabbMin[i] || hi[i] > filed.m_aabbMax[i])
            return false;
    return true;
}

uint64_t poseVersion(const BodyProxy& bp) {
    uint64_t v = bp.owner->transform().chainVersion();
    for (const Collider* c : bp.children)
        v += c->transform().chainVersion();
    return v;
}

}  // namespace

Pose bodyPose(const Rigidbody& b) {
    const Transform& t = b.transform();
    return {t.position(), t.rotation()};
}

TransformSync::TransformSync(btDiscreteDynamicsWorld& w, const std::vector<Collider*>& c,
                             const std::vector<Rigidbody*>& b)
    : world(w), colliders(c), bodies(b) {}

bool TransformSync::claimObject(Rigidbody& r) {
    return bodyByObject.emplace(&r.gameObject(), &r).second;
}

void TransformSync::releaseObject(Rigidbody& r) {
    if (auto it = bodyByObject.find(&r.gameObject()); it != bodyByObject.end() && it->second == &r)
        bodyByObject.erase(it);
}

Rigidbody* TransformSync::findBody(const Collider& c) const {
    if (bodyByObject.empty())
        return nullptr;
    for (const GameObject* o = &c.gameObject(); o; o = o->parentObject())
        if (auto it = bodyByObject.find(o); it != bodyByObject.end())
            return it->second;
    return nullptr;
}

void TransformSync::buildShape(ColliderProxy& p, const ColliderShape& s, Vec3 scale) {
    p.shape.reset();
    p.mesh.reset();
    p.shape = makeShape(*p.owner, s, scale, p.mesh);
    if (p.shape)
        p.shape->setUserPointer(&p);
    // Set even when makeShape returns no shape, so the attempt is repeated only after the
    // dimensions or scale change.
    p.built = true;
    p.builtShape = s;
    p.builtScale = scale;
}

void TransformSync::detach(ColliderProxy& p) {
    if (p.mode == Mode::Child) {
        BodyProxy& bp = *p.body->proxy;
        std::erase(bp.children, p.owner);
        bp.compound->removeChildShape(p.shape.get());
        // Removing a child can reorder the compound's array, so its indices may not match
        // bp.children until the rebuild this flag asks for.
        bp.childrenDirty = true;
        structureChanged = true;
    } else if (p.mode == Mode::Own) {
        world.removeCollisionObject(p.object.get());
        p.object.reset();
    }
    p.mode = Mode::Detached;
    p.body = nullptr;
}

void TransformSync::attach(ColliderProxy& p, Rigidbody* body, Mode mode) {
    p.body = body;
    if (!p.shape)
        return;
    p.mode = mode;
    if (mode == Mode::Child) {
        body->proxy->children.push_back(p.owner);
        body->proxy->childrenDirty = true;
        return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(p.shape.get());
    o->setUserPointer(&p);
    o->setUserIndex(kColliderObject);
    int flags = o->getCollisionFlags();
    // An own object with a body is a trigger or mesh that follows it, which Bullet must treat as
    // moving; without one it is static.
    flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Static colliders sleep: they meet only what moves, never each other.
    o->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    p.pose = worldPose(*p.owner);
    o->setWorldTransform(toBullet(p.pose));
    world.addCollisionObject(o.get(), layerBit(p.layer), layerTouches(p.layer));
    p.object = std::move(o);
}

void TransformSync::syncOwnPose(ColliderProxy& p) {
    Pose now = worldPose(*p.owner);
    if (now == p.pose)
        return;
    p.pose = now;
    p.object->setWorldTransform(toBullet(now));
    // Sleeping static objects are left out of Bullet's per-step bounds refresh, so the broadphase
    // learns of the move here.
    world.updateSingleAabb(p.object.get());
}

void TransformSync::syncCollider(ColliderProxy& p) {
    Collider& c = *p.owner;
    ColliderShape s = c.shape();
    Vec3 scale = c.transform().lossyScale();
    bool shapeStale = !p.built || s != p.builtShape || scale != p.builtScale;
    Rigidbody* body = p.foundBody;
    // Triggers of a body that also has solid colliders follow it as objects of their own,
    // since one compound pushes with all its shapes or with none.
    bool child =
        body && s.kind != ColliderShape::Kind::Mesh && (!c.isTrigger || body->proxy->solids == 0);
    Mode mode = child ? Mode::Child : Mode::Own;
    int layer = validLayer(c.gameObject().layer());
    // The mode is compared only when there is a shape: a collider without one stays Detached and
    // would otherwise be re-attached at each sync.
    if (shapeStale || body != p.body || (p.shape && mode != p.mode) || layer != p.layer ||
        c.isTrigger != p.trigger) {
        // Bullet must let go of the old shape before buildShape frees it.
        detach(p);
        p.layer = layer;
        p.trigger = c.isTrigger;
        if (shapeStale)
            buildShape(p, s, scale);
        attach(p, body, mode);
        return;
    }
    if (p.mode == Mode::Own)
        syncOwnPose(p);
}

void TransformSync::updateMass(BodyProxy& bp) {
    btVector3 inertia(0, 0, 0);
    if (!bp.kinematic && bp.compound->getNumChildShapes() > 0)
        bp.compound->calculateLocalInertia(bp.mass, inertia);
    bp.body->setMassProps(bp.kinematic ? 0 : bp.mass, inertia);
    bp.body->updateInertiaTensor();
}

void TransformSync::applySettings(Rigidbody& r) {
    BodyProxy& bp = *r.proxy;
    btRigidBody& body = *bp.body;
    float mass = std::max(r.mass, kMinMass);
    if (mass != bp.mass || r.isKinematic != bp.kinematic) {
        world.removeRigidBody(&body);
        bp.mass = mass;
        bp.kinematic = r.isKinematic;
        bp.coasting = false;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (bp.kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        updateMass(bp);
        world.addRigidBody(&body, bp.group, bp.mask);
    }
    bool gravity = r.useGravity && !r.isKinematic;
    if (gravity != bp.gravity) {
        bp.gravity = gravity;
        body.setGravity(gravity ? btVector3(0, PhysicsWorld::kGravity, 0) : btVector3(0, 0, 0));
    }
    if (r.drag != bp.drag || r.angularDrag != bp.angularDrag) {
        bp.drag = r.drag;
        bp.angularDrag = r.angularDrag;
        // Bullet scales velocity by (1 - d)^dt each step, which is e^(-drag * dt) here.
        body.setDamping(1 - std::exp(-std::max(r.drag, 0.0f)),
                        1 - std::exp(-std::max(r.angularDrag, 0.0f)));
    }
}

void TransformSync::rebuildCompound(BodyProxy& bp) {
    btCompoundShape& compound = *bp.compound;
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    int group = 0;
    int mask = 0;
    // The middle of the colliders, each weighed by the volume of its bounds.
    Vec3 weighted;
    float volume = 0;
    for (Collider* c : bp.children) {
        ColliderProxy& p = *c->proxy;
        p.pose = poseInBody(*c, *bp.owner);
        btVector3 lo, hi;
        p.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 size = hi - lo;
        float v = size.x() * size.y() * size.z();
        weighted += p.pose.position * v;
        volume += v;
        group |= layerBit(p.layer);
        mask |= layerTouches(p.layer);
    }
    bp.centerOfMass = volume > 0 ? weighted / volume : Vec3{};
    bp.coastBounds = false;
    for (Collider* c : bp.children) {
        c->proxy->childIndex = compound.getNumChildShapes();
        compound.addChildShape(childTransform(bp, c->proxy->pose), c->proxy->shape.get());
    }
    if (bp.children.empty())
        group = layerBit(validLayer(bp.owner->gameObject().layer()));
    updateMass(bp);
    btTransform t = simulatedPose(bp);
    bp.body->setWorldTransform(t);
    if (!bp.kinematic)
        bp.body->setInterpolationWorldTransform(t);
    if (group != bp.group || mask != bp.mask) {
        // Filters are read when an object enters the broadphase.
        world.removeRigidBody(bp.body.get());
        bp.group = group;
        bp.mask = mask;
        world.addRigidBody(bp.body.get(), group, mask);
    } else {
        world.updateSingleAabb(bp.body.get());
    }
    bp.childrenDirty = false;
}

void TransformSync::syncBody(BodyProxy& bp, bool force) {
    if (bp.childrenDirty) {
        rebuildCompound(bp);
        force = true;
    }
    // Most bodies were moved by nothing but the last step since they were last seen.
    const uint64_t version = poseVersion(bp);
    if (!force && version == bp.poseVersion)
        return;
    bp.poseVersion = version;
    bool moved = false;
    if (Pose now = bodyPose(*bp.owner); now != bp.pose) {
        // Written by code: a teleport for a dynamic body, the next target of a kinematic
        // one (Bullet derives its velocity from the move).
        if (now.rotation != bp.pose.rotation)
            bp.coastBounds = false;
        bp.pose = now;
        btTransform t = simulatedPose(bp);
        bp.body->setWorldTransform(t);
        if (!bp.kinematic)
            bp.body->setInterpolationWorldTransform(t);
        moved = true;
    }
    bool reshaped = false;
    for (size_t i = 0; i < bp.children.size(); ++i) {
        ColliderProxy& p = *bp.children[i]->proxy;
        Pose now = poseInBody(*p.owner, *bp.owner);
        if (now == p.pose)
            continue;
        p.pose = now;
        bp.compound->updateChildTransform(static_cast<int>(i), childTransform(bp, now), false);
        reshaped = true;
    }
    if (reshaped) {
        bp.compound->recalculateLocalAabb();
        bp.coastBounds = false;
    }
    if (moved || reshaped)
        refile(bp);
}

void TransformSync::sync() {
    // Which body each collider belongs to changes only with the bodies or the hierarchy.
    const bool rehome = structureChanged || seenParenting != GameObject::parentingVersion();
    seenParenting = GameObject::parentingVersion();
    for (Rigidbody* r : bodies) {
        applySettings(*r);
        r->proxy->solids = 0;
    }
    for (Collider* c : colliders) {
        ColliderProxy& p = *c->proxy;
        if (rehome)
            p.foundBody = findBody(*c);
        if (p.foundBody && isSolid(*c, c->shape()))
            ++p.foundBody->proxy->solids;
    }
    for (Collider* c : colliders)
        syncCollider(*c->proxy);
    for (Rigidbody* r : bodies) {
        BodyProxy& bp = *r->proxy;
        if (bool sensor = bp.solids == 0; sensor != bp.sensor) {
            bp.sensor = sensor;
            int flags = bp.body->getCollisionFlags();
            bp.body->setCollisionFlags(sensor ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                              : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        syncBody(bp, rehome);
    }
    structureChanged = false;
    syncedFrame = Time::frameCount();
    ++epoch;
}

void TransformSync::ensureSynced() {
    // Syncs once a frame unless colliders or bodies came or went; transforms moved after that sync
    // are not noticed here.
    if (structureChanged || syncedFrame != Time::frameCount())
        sync();
}

void TransformSync::pull() {
    for (Rigidbody* r : bodies) {
        BodyProxy& bp = *r->proxy;
        if (bp.kinematic)
            continue;
        Transform& xf = r->transform();
        if (bp.coasting) {
            // It went straight on and did not turn: its rotation stays the one it was given.
            xf.setPosition(fromBullet(bp.body->getWorldTransform()(toBullet(-bp.centerOfMass))));
        } else {
            btTransform t = bp.body->getWorldTransform() *
                            btTransform(btQuaternion::getIdentity(), toBullet(-bp.centerOfMass));
            xf.setPosition(fromBullet(t.getOrigin()));
            xf.setRotation(fromBullet(t.getRotation()));
        }
        bp.pose = bodyPose(*r);
        // The step moved it, and nothing else did since the sync before it.
        bp.poseVersion = poseVersion(bp);
    }
    // The step left each moving body's bounds around its whole move; queries that go by
    // the bounds have them narrowed first (see refreshBounds).
    boundsStale = true;
    for (Collider* c : colliders)
        if (ColliderProxy& p = *c->proxy; p.mode == Mode::Own && p.body)
            syncOwnPose(p);
}

void TransformSync::refreshBounds() {
    if (!boundsStale)
        return;
    // Coasting bodies' bounds hold them at all times.
    for (Rigidbody* r : bodies)
        if (!r->proxy->kinematic && !r->proxy->coasting)
            world.updateSingleAabb(r->proxy->body.get());
    boundsStale = false;
}

void TransformSync::refile(BodyProxy& bp) {
    btRigidBody& body = *bp.body;
    if (!bp.coasting) {
        world.updateSingleAabb(&body);
        return;
    }
    // The bounds Bullet itself would give it, padded for contacts the same way. A contact
    // needs the shapes to overlap, well inside the pad, so the rounding of carrying the bounds
    // along with the body instead of working them out again loses none.
    const btVector3& at = body.getWorldTransform().getOrigin();
    btVector3 lo, hi;
    if (!bp.coastBounds) {
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold,
                            gContactBreakingThreshold);
        lo -= pad;
        hi += pad;
        bp.coastLo = lo - at;
        bp.coastHi = hi - at;
        bp.coastBounds = true;
    } else {
        lo = at + bp.coastLo;
        hi = at + bp.coastHi;
    }
    btBroadphaseProxy* filed = body.getBroadphaseHandle();
    if (holds(*filed, lo, hi))
        return;
    const btVector3 ahead = body.getLinearVelocity() * kFiledAhead;
    const btVector3 aside(kFiledAside, kFiledAside, kFiledAside);
    btVector3 farLo = lo + ahead;
    btVector3 farHi = hi + ahead;
    farLo.setMin(lo);
    farHi.setMax(hi);
    world.getBroadphase()->setAabb(filed, farLo - aside, farHi + aside, world.getDispatcher());
}

bool TransformSync::canCoast(const BodyProxy& bp) {
    const btRigidBody& body = *bp.body;
    if (bp.kinematic || !bp.sensor || bp.gravity || bp.drag != 0 || bp.children.empty())
        return false;
    if (!isZero(body.getAngularVelocity()) || !isZero(body.getTotalForce()) ||
        !isZero(body.getTotalTorque()) || body.getCcdSquareMotionThreshold() != 0)
        return false;
    // Bounds filed ahead of a body without a sensible velocity would be no bounds at all;
    // Bullet's own checks handle it.
    const float speed2 = body.getLinearVelocity().length2();
    return std::isfinite(speed2) && speed2 * kFiledAhead * kFiledAhead < 1e10f;
}

void TransformSync::setCoasting(BodyProxy& bp, bool coasting) {
    if (coasting == bp.coasting)
        return;
    bp.coasting = coasting;
    bp.coastBounds = false;
    btRigidBody& body = *bp.body;
    const int flags = body.getCollisionFlags();
    body.setCollisionFlags(coasting ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                    : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Simulated again, it starts its step from where it coasted to.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    refile(bp);
}

}  // namespace gs::detail
