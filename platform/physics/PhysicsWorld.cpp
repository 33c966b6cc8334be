#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/BulletProxies.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/MeshCollider.h"
#include "platform/time/Time.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace gs {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::fromBullet;
using detail::Pose;
using detail::simulatedPose;
using detail::toBullet;
using Mode = ColliderProxy::Mode;

namespace {

int liveWorlds = 0;

// Shapes never shrink below this, so a collider scaled to zero (an object growing into view)
// stays a valid, if tiny, shape.
constexpr float kMinExtent = 1e-3f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kMinMass = 1e-4f;

int validLayer(int layer) {
    return layer >= 0 && layer < Layers::kCount ? layer : 0;
}
int layerBit(int layer) {
    return static_cast<int>(LayerMask{1} << layer);
}
int layerTouches(int layer) {
    return static_cast<int>(Layers::collisionMask(layer));
}

float axisOf(Vec3 v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

std::unique_ptr<btCollisionShape> meshShape(const MeshCollider& m, Vec3 scale,
                                            std::unique_ptr<detail::MeshBuffers>& buffers) {
    const auto& verts = m.vertices;
    const auto& idx = m.indices;
    bool usable = !verts.empty() && !idx.empty() && idx.size() % 3 == 0 &&
                  std::all_of(idx.begin(), idx.end(), [&](int i) {
                      return i >= 0 && static_cast<size_t>(i) < verts.size();
                  });
    if (!usable) {
        log::error("mesh collider on '{}' has no usable triangles; it is left out of physics",
                   m.gameObject().name());
        return nullptr;
    }
    buffers = std::make_unique<detail::MeshBuffers>();
    buffers->vertices.reserve(verts.size() * 3);
    for (Vec3 v : verts) {
        Vec3 s = gs::scale(v, scale);
        buffers->vertices.insert(buffers->vertices.end(), {s.x, s.y, s.z});
    }
    buffers->indices = idx;
    buffers->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(idx.size() / 3), buffers->indices.data(),
        3 * static_cast<int>(sizeof(int)), static_cast<int>(verts.size()), buffers->vertices.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    return std::make_unique<btBvhTriangleMeshShape>(buffers->array.get(), true);
}

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const ColliderShape& s, Vec3 scale,
                                            std::unique_ptr<detail::MeshBuffers>& buffers) {
    Vec3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    float largest = std::max({a.x, a.y, a.z});
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            btVector3 half(std::max(std::fabs(s.size.x) * a.x * 0.5f, kMinExtent),
                           std::max(std::fabs(s.size.y) * a.y * 0.5f, kMinExtent),
                           std::max(std::fabs(s.size.z) * a.z * 0.5f, kMinExtent));
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps a box's margin inside its extents; a thin box needs a thinner one.
            box->setMargin(std::min(kDefaultMargin, 0.25f * half[half.minAxis()]));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::fabs(s.radius) * largest, kMinExtent));
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.axis, 0, 2);
            float across = std::max(axisOf(a, (axis + 1) % 3), axisOf(a, (axis + 2) % 3));
            float r = std::max(std::fabs(s.radius) * across, kMinExtent);
            float straight = std::max(std::fabs(s.height) * axisOf(a, axis) - 2 * r, 0.0f);
            if (axis == 0)
                return std::make_unique<btCapsuleShapeX>(r, straight);
            if (axis == 2)
                return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        case ColliderShape::Kind::Mesh:
            return meshShape(static_cast<const MeshCollider&>(c), scale, buffers);
    }
    return nullptr;
}

Pose worldPose(const Collider& c) {
    const Transform& t = c.transform();
    return {t.transformPoint(c.center), t.rotation()};
}

Pose bodyPose(const Rigidbody& b) {
    const Transform& t = b.transform();
    return {t.position(), t.rotation()};
}

// The collider's pose in its body's frame, built from the local transforms in between so it
// stays bit-for-bit the same while they do, however the body itself moves.
Pose poseInBody(const Collider& c, const Rigidbody& b) {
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
    return btTransform(btQuaternion::getIdentity(), toBullet(-bp.centerOfMass)) * toBullet(inBody);
}

const Rigidbody* bodyOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case detail::kBodyObject:
            return static_cast<const BodyProxy*>(o->getUserPointer())->owner;
        case detail::kColliderObject:
            return static_cast<const ColliderProxy*>(o->getUserPointer())->body;
        default:
            return nullptr;
    }
}

// A body's own colliders never touch each other.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Rigidbody* body = bodyOf(a);
    if (body && body == bodyOf(b))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// A body's broadphase entry carries the layers of all its colliders; this keeps each pair of
// shapes to the collision matrix.
bool shapePairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    const auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb)
        return true;
    return Layers::collides(pa->layer, pb->layer);
}

// The collider behind a collision object; `index` picks the child of a body's compound.
ColliderProxy* colliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == detail::kColliderObject)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() != detail::kBodyObject)
        return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (index < 0 || index >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<ColliderProxy*>(compound->getChildShape(index)->getUserPointer());
}

// Inside a contact query the wrapper of a compound holds the child shape; a mesh's wrapper
// holds a temporary triangle, so its object tells.
ColliderProxy* colliderOf(const btCollisionObjectWrapper* w) {
    if (auto* p = static_cast<ColliderProxy*>(w->getCollisionShape()->getUserPointer()))
        return p;
    const btCollisionObject* o = w->getCollisionObject();
    return o->getUserIndex() == detail::kColliderObject
               ? static_cast<ColliderProxy*>(o->getUserPointer())
               : nullptr;
}

struct QueryFilter {
    LayerMask mask;
    bool skipTriggers;
    bool accepts(const ColliderProxy& p) const {
        return ((mask >> p.layer) & 1u) && !(skipTriggers && p.trigger);
    }
    bool accepts(const btBroadphaseProxy* proxy) const {
        return (static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
};

struct ClosestRayHit final : btCollisionWorld::RayResultCallback {
    explicit ClosestRayHit(QueryFilter f) : filter(f) {}
    QueryFilter filter;
    ColliderProxy* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = colliderAt(r.m_collisionObject, index);
        if (!p || !filter.accepts(*p))
            return m_closestHitFraction;
        if (best && r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        best = p;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// The nearest hit on one known collider.
struct SingleRayHit final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    bool normalInWorld = true;
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        if (hit && r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        hit = true;
        m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal;
        normalInWorld = inWorld;
        return r.m_hitFraction;
    }
};

// A collider a ray query may hit, with its bounds where it stands now.
struct RayCandidate {
    ColliderProxy* collider;
    btCollisionObject* object;
    const btCollisionShape* shape;
    btTransform pose;
    btVector3 lo, hi;
};

// The colliders one filter lets through; a set that grows past the limit is left to Bullet's
// broadphase instead.
struct RayCandidates {
    static constexpr size_t kLimit = 64;
    QueryFilter filter;
    bool overflow = false;
    std::vector<RayCandidate> items;
};

// Whether the ray enters the box before `limit`.
bool rayEntersBox(Vec3 origin, Vec3 inverseDir, const btVector3& lo, const btVector3& hi,
                  float limit) {
    float enter = 0;
    float exit = limit;
    for (int i = 0; i < 3; ++i) {
        float o = i == 0 ? origin.x : i == 1 ? origin.y : origin.z;
        float inv = i == 0 ? inverseDir.x : i == 1 ? inverseDir.y : inverseDir.z;
        float t1 = (lo[i] - o) * inv;
        float t2 = (hi[i] - o) * inv;
        // NaN (a zero direction component on a slab face) never narrows the span.
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
    }
    return enter <= exit;
}

struct SphereOverlaps final : btCollisionWorld::ContactResultCallback {
    SphereOverlaps(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0)
            return 0;
        ColliderProxy* p = colliderOf(w0->getCollisionObject() == probe ? w1 : w0);
        if (!p || !filter.accepts(*p))
            return 0;
        if (std::find(found.begin(), found.end(), p->owner) == found.end())
            found.push_back(p->owner);
        return 0;
    }
};

// The distance at which a ray leaves the box, or a negative value when it misses it.
float exitDistance(Vec3 origin, Vec3 dir, const btVector3& lo, const btVector3& hi) {
    float enter = 0;
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        float o = axisOf(origin, i);
        float d = axisOf(dir, i);
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i])
                return -1;
            continue;
        }
        float t1 = (lo[i] - o) / d;
        float t2 = (hi[i] - o) / d;
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
        if (enter > exit)
            return -1;
    }
    return exit;
}

struct ContactKey {
    Handle a, b;
    bool operator==(const ContactKey&) const = default;
};

struct ContactKeyHash {
    size_t operator()(const ContactKey& k) const {
        uint64_t x = (uint64_t{k.a.index} << 32 | k.a.generation) * 0x9e3779b97f4a7c15ull;
        uint64_t y = (uint64_t{k.b.index} << 32 | k.b.generation) * 0xc2b2ae3d27d4eb4full;
        return static_cast<size_t>(x ^ (y >> 1));
    }
};

ContactKey keyOf(const Collider& x, const Collider& y) {
    Handle hx = x.handle();
    Handle hy = y.handle();
    if (hy.index < hx.index)
        std::swap(hx, hy);
    return {hx, hy};
}

struct BegunContact {
    Ref<Collider> collider[2];
    Ref<Rigidbody> body[2];
    Vec3 velocity[2];
    bool trigger = false;
    Vec3 point;
    Vec3 normalOnB;  // from the second collider toward the first
};

void collectBehaviours(const GameObject& o, std::vector<Ref<Behaviour>>& out) {
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(&o.component(i)))
            out.emplace_back(b);
}

// Calls every behaviour of one side, holding only references: a callback may remove any of
// them, the receiver included, or destroy either object.
void deliver(const BegunContact& e, int self) {
    int other = 1 - self;
    Collider* me = e.collider[self].get();
    if (!me || !e.collider[other])
        return;
    std::vector<Ref<Behaviour>> receivers;
    collectBehaviours(me->gameObject(), receivers);
    if (Rigidbody* body = e.body[self].get(); body && &body->gameObject() != &me->gameObject())
        collectBehaviours(body->gameObject(), receivers);
    for (const auto& r : receivers) {
        Collider* them = e.collider[other].get();
        if (!them)
            return;
        Behaviour* b = r.get();
        if (!b || !b->isActiveAndEnabled())
            continue;
        if (e.trigger) {
            b->onTriggerEnter(*them);
            continue;
        }
        Rigidbody* theirBody = e.body[other].get();
        Collision c;
        c.collider = them;
        c.rigidbody = theirBody;
        c.gameObject = theirBody ? &theirBody->gameObject() : &them->gameObject();
        c.point = e.point;
        c.normal = self == 0 ? e.normalOnB : -e.normalOnB;
        c.relativeVelocity = e.velocity[self] - e.velocity[other];
        b->onCollisionEnter(c);
    }
}

template <class T, class Slot>
void swapRemove(std::vector<T*>& list, size_t slot, Slot slotOf) {
    list[slot] = list.back();
    slotOf(*list[slot]) = slot;
    list.pop_back();
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<ConstantForce*> forces;
    std::unordered_map<const GameObject*, Rigidbody*> bodyByObject;
    std::unordered_set<ContactKey, ContactKeyHash> touching;
    bool structureChanged = false;
    int64_t syncedFrame = -1;
    // Bumped whenever Bullet's poses change, which outdates the ray candidates.
    uint64_t poseEpoch = 0;
    uint64_t candidateEpoch = ~uint64_t{0};
    std::vector<RayCandidates> candidateSets;

    Impl() {
        // Every body copies the gravity when it enters, so it is set before any does.
        world.setGravity(btVector3(0, kGravity, 0));
        // Static colliders get their bounds refreshed when code moves them, not every step.
        world.setForceUpdateAllAabbs(false);
        // Pairs are found once per step for all moved bounds, not once per moved bound.
        broadphase.m_deferedcollide = true;
        dispatcher.setNearCallback(&nearCallback);
    }

    Rigidbody* findBody(const Collider& c) const {
        if (bodyByObject.empty())
            return nullptr;
        for (const GameObject* o = &c.gameObject(); o; o = o->parentObject())
            if (auto it = bodyByObject.find(o); it != bodyByObject.end())
                return it->second;
        return nullptr;
    }

    void buildShape(ColliderProxy& p, const ColliderShape& s, Vec3 scale) {
        p.shape.reset();
        p.mesh.reset();
        p.shape = makeShape(*p.owner, s, scale, p.mesh);
        if (p.shape)
            p.shape->setUserPointer(&p);
        p.built = true;
        p.builtShape = s;
        p.builtScale = scale;
    }

    void detach(ColliderProxy& p) {
        if (p.mode == Mode::Child) {
            BodyProxy& bp = *p.body->proxy;
            std::erase(bp.children, p.owner);
            bp.compound->removeChildShape(p.shape.get());
            bp.childrenDirty = true;
            structureChanged = true;
        } else if (p.mode == Mode::Own) {
            world.removeCollisionObject(p.object.get());
            p.object.reset();
        }
        p.mode = Mode::Detached;
        p.body = nullptr;
    }

    void attach(ColliderProxy& p, Rigidbody* body, Mode mode) {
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
        o->setUserIndex(detail::kColliderObject);
        int flags = o->getCollisionFlags();
        flags |=
            body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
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

    void syncOwnPose(ColliderProxy& p) {
        Pose now = worldPose(*p.owner);
        if (now == p.pose)
            return;
        p.pose = now;
        p.object->setWorldTransform(toBullet(now));
        world.updateSingleAabb(p.object.get());
    }

    static bool isSolid(const Collider& c, const ColliderShape& s) {
        return !c.isTrigger && s.kind != ColliderShape::Kind::Mesh;
    }

    void syncCollider(ColliderProxy& p) {
        Collider& c = *p.owner;
        ColliderShape s = c.shape();
        Vec3 scale = c.transform().lossyScale();
        bool shapeStale = !p.built || s != p.builtShape || scale != p.builtScale;
        Rigidbody* body = p.foundBody;
        // Triggers of a body that also has solid colliders follow it as objects of their own,
        // since one compound pushes with all its shapes or with none.
        bool child = body && s.kind != ColliderShape::Kind::Mesh &&
                     (!c.isTrigger || body->proxy->solids == 0);
        Mode mode = child ? Mode::Child : Mode::Own;
        int layer = validLayer(c.gameObject().layer());
        if (shapeStale || body != p.body || (p.shape && mode != p.mode) || layer != p.layer ||
            c.isTrigger != p.trigger) {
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

    void updateMass(BodyProxy& bp) {
        btVector3 inertia(0, 0, 0);
        if (!bp.kinematic && bp.compound->getNumChildShapes() > 0)
            bp.compound->calculateLocalInertia(bp.mass, inertia);
        bp.body->setMassProps(bp.kinematic ? 0 : bp.mass, inertia);
        bp.body->updateInertiaTensor();
    }

    void applySettings(Rigidbody& r) {
        BodyProxy& bp = *r.proxy;
        btRigidBody& body = *bp.body;
        float mass = std::max(r.mass, kMinMass);
        if (mass != bp.mass || r.isKinematic != bp.kinematic) {
            world.removeRigidBody(&body);
            bp.mass = mass;
            bp.kinematic = r.isKinematic;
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
            body.setGravity(gravity ? btVector3(0, kGravity, 0) : btVector3(0, 0, 0));
        }
        if (r.drag != bp.drag || r.angularDrag != bp.angularDrag) {
            bp.drag = r.drag;
            bp.angularDrag = r.angularDrag;
            // Bullet scales velocity by (1 - d)^dt each step, which is e^(-drag * dt) here.
            body.setDamping(1 - std::exp(-std::max(r.drag, 0.0f)),
                            1 - std::exp(-std::max(r.angularDrag, 0.0f)));
        }
    }

    void rebuildCompound(BodyProxy& bp) {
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

    void syncBody(BodyProxy& bp) {
        if (bp.childrenDirty)
            rebuildCompound(bp);
        bool moved = false;
        if (Pose now = bodyPose(*bp.owner); now != bp.pose) {
            // Written by code: a teleport for a dynamic body, the next target of a kinematic
            // one (Bullet derives its velocity from the move).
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
        if (reshaped)
            bp.compound->recalculateLocalAabb();
        if (moved || reshaped)
            world.updateSingleAabb(bp.body.get());
    }

    void sync() {
        for (Rigidbody* r : bodies) {
            applySettings(*r);
            r->proxy->solids = 0;
        }
        for (Collider* c : colliders) {
            ColliderProxy& p = *c->proxy;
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
                bp.body->setCollisionFlags(
                    sensor ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                           : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
            }
            syncBody(bp);
        }
        structureChanged = false;
        syncedFrame = Time::frameCount();
        ++poseEpoch;
    }

    void ensureSynced() {
        if (structureChanged || syncedFrame != Time::frameCount())
            sync();
    }

    void applyConstantForces() {
        for (ConstantForce* f : forces) {
            Rigidbody* r = f->gameObject().getComponent<Rigidbody>();
            if (!r || !r->proxy)
                continue;
            r->proxy->body->applyCentralForce(toBullet(f->force));
            r->proxy->body->applyTorque(toBullet(f->torque));
        }
    }

    void pull() {
        for (Rigidbody* r : bodies) {
            BodyProxy& bp = *r->proxy;
            if (bp.kinematic)
                continue;
            btTransform t = bp.body->getWorldTransform() *
                            btTransform(btQuaternion::getIdentity(), toBullet(-bp.centerOfMass));
            Transform& xf = r->transform();
            xf.setPosition(fromBullet(t.getOrigin()));
            xf.setRotation(fromBullet(t.getRotation()));
            bp.pose = bodyPose(*r);
            // Queries later in the frame look for the body where it now is.
            world.updateSingleAabb(bp.body.get());
        }
        for (Collider* c : colliders)
            if (ColliderProxy& p = *c->proxy; p.mode == Mode::Own && p.body)
                syncOwnPose(p);
    }

    bool reports(const ColliderProxy& a, const ColliderProxy& b, bool trigger) const {
        // Triggers need a body on one side; solid contacts need a body that is simulated.
        if (trigger)
            return a.body || b.body;
        auto simulated = [](const ColliderProxy& p) { return p.body && !p.body->proxy->kinematic; };
        return simulated(a) || simulated(b);
    }

    void dispatchContacts() {
        std::vector<BegunContact> begun;
        std::unordered_set<ContactKey, ContactKeyHash> now;
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                // Bounding boxes and near misses within the contact margin are not contacts.
                if (pt.getDistance() > 0)
                    continue;
                ColliderProxy* a = colliderAt(m->getBody0(), pt.m_index0);
                ColliderProxy* b = colliderAt(m->getBody1(), pt.m_index1);
                if (!a || !b || a == b)
                    continue;
                bool trigger = a->trigger || b->trigger;
                if (!reports(*a, *b, trigger))
                    continue;
                ContactKey key = keyOf(*a->owner, *b->owner);
                if (!now.insert(key).second || touching.contains(key))
                    continue;
                BegunContact e;
                e.collider[0] = a->owner;
                e.collider[1] = b->owner;
                e.body[0] = a->body;
                e.body[1] = b->body;
                e.velocity[0] = a->body ? a->body->proxy->stepVelocity : Vec3{};
                e.velocity[1] = b->body ? b->body->proxy->stepVelocity : Vec3{};
                e.trigger = trigger;
                e.point = fromBullet((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                e.normalOnB = fromBullet(pt.m_normalWorldOnB);
                begun.push_back(std::move(e));
            }
        }
        touching.swap(now);
        // Nothing of Bullet's is walked from here on: callbacks may add and remove anything.
        for (const BegunContact& e : begun) {
            deliver(e, 0);
            deliver(e, 1);
        }
    }

    const RayCandidates& rayCandidates(QueryFilter filter) {
        if (candidateEpoch != poseEpoch) {
            candidateSets.clear();
            candidateEpoch = poseEpoch;
        }
        for (const RayCandidates& set : candidateSets)
            if (set.filter.mask == filter.mask && set.filter.skipTriggers == filter.skipTriggers)
                return set;
        RayCandidates& set = candidateSets.emplace_back();
        set.filter = filter;
        for (Collider* c : colliders) {
            ColliderProxy& p = *c->proxy;
            if (p.mode == Mode::Detached || !filter.accepts(p))
                continue;
            if (set.items.size() == RayCandidates::kLimit) {
                set.overflow = true;
                set.items.clear();
                break;
            }
            RayCandidate rc{&p, p.object.get(), p.shape.get(), {}, {}, {}};
            if (p.mode == Mode::Child) {
                BodyProxy& bp = *p.body->proxy;
                rc.object = bp.body.get();
                rc.pose =
                    bp.body->getWorldTransform() * bp.compound->getChildTransform(p.childIndex);
            } else {
                rc.pose = p.object->getWorldTransform();
            }
            rc.shape->getAabb(rc.pose, rc.lo, rc.hi);
            set.items.push_back(rc);
        }
        return set;
    }

    float rayLength(Vec3 origin, Vec3 dir, float maxDistance) const {
        // An unlimited ray ends where it leaves everything there is to hit, which keeps the
        // hit fraction as precise as a short ray's.
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        btVector3 pad(1, 1, 1);
        float exit = exitDistance(origin, dir, lo - pad, hi + pad);
        if (exit < 0)
            return -1;
        return std::min(maxDistance, exit);
    }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {
    ++liveWorlds;
    gCompoundChildShapePairCallback = &shapePairFilter;
    gCompoundCompoundChildShapePairCallback = &shapePairFilter;
}

PhysicsWorld::~PhysicsWorld() {
    Impl& m = *impl;
    // Components outlive the world in some teardown orders; leave them without Bullet state.
    for (Collider* c : m.colliders)
        m.detach(*c->proxy);
    for (Rigidbody* r : m.bodies) {
        r->heldVelocity = fromBullet(r->proxy->body->getLinearVelocity());
        r->heldAngularVelocity = fromBullet(r->proxy->body->getAngularVelocity());
        m.world.removeRigidBody(r->proxy->body.get());
        r->proxy.reset();
    }
    for (Collider* c : m.colliders)
        c->proxy.reset();
    for (ConstantForce* f : m.forces)
        f->registered = false;
    // Bullet's pair filters are process-wide; they stay while any world still steps.
    if (--liveWorlds == 0) {
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

void PhysicsWorld::step(float dt) {
    Impl& m = *impl;
    m.sync();
    m.applyConstantForces();
    for (Rigidbody* r : m.bodies)
        r->proxy->stepVelocity = fromBullet(r->proxy->body->getLinearVelocity());
    // No sub-steps: the engine's step is the simulation's step.
    m.world.stepSimulation(dt, 0);
    m.pull();
    ++m.poseEpoch;
    m.dispatchContacts();
}

void PhysicsWorld::syncTransforms() {
    impl->sync();
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask layerMask, QueryTriggers triggers) {
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !(maxDistance > 0) || layerMask == 0)
        return std::nullopt;
    Impl& m = *impl;
    m.ensureSynced();
    float length = m.rayLength(origin, dir, maxDistance);
    if (length <= 0)
        return std::nullopt;
    QueryFilter filter{layerMask, triggers == QueryTriggers::Ignore};
    btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    btTransform to(btQuaternion::getIdentity(), toBullet(origin + dir * length));

    ColliderProxy* best = nullptr;
    float fraction = 1;
    btVector3 normal(0, 0, 0);
    const RayCandidates& set = m.rayCandidates(filter);
    if (!set.overflow) {
        // A handful of colliders on the mask: test them alone rather than walk every
        // collider's bounds along the ray.
        Vec3 inverse{1 / dir.x, 1 / dir.y, 1 / dir.z};
        for (const RayCandidate& c : set.items) {
            if (!rayEntersBox(origin, inverse, c.lo, c.hi, fraction * length))
                continue;
            SingleRayHit cb;
            cb.m_closestHitFraction = fraction;
            btCollisionWorld::rayTestSingle(from, to, c.object, c.shape, c.pose, cb);
            if (!cb.hit || (best && cb.m_closestHitFraction >= fraction))
                continue;
            best = c.collider;
            fraction = cb.m_closestHitFraction;
            normal = cb.normalInWorld ? cb.normal : c.pose.getBasis() * cb.normal;
        }
    } else {
        ClosestRayHit cb(filter);
        m.world.rayTest(from.getOrigin(), to.getOrigin(), cb);
        best = cb.best;
        fraction = cb.m_closestHitFraction;
        normal = cb.normal;
    }
    if (!best)
        return std::nullopt;
    RaycastHit hit;
    hit.collider = best->owner;
    hit.rigidbody = best->body;
    hit.gameObject = best->body ? &best->body->gameObject() : &best->owner->gameObject();
    hit.distance = fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = fromBullet(normal).normalized();
    return hit;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) {
    if (!(radius >= 0) || layerMask == 0)
        return {};
    Impl& m = *impl;
    m.ensureSynced();
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(center)));
    SphereOverlaps cb({layerMask, triggers == QueryTriggers::Ignore}, &probe);
    m.world.contactTest(&probe, cb);
    return std::move(cb.found);
}

void PhysicsWorld::add(Collider& c) {
    if (c.proxy)
        return;
    Impl& m = *impl;
    c.proxy = std::make_unique<ColliderProxy>();
    c.proxy->owner = &c;
    c.proxy->slot = m.colliders.size();
    m.colliders.push_back(&c);
    m.structureChanged = true;
}

void PhysicsWorld::remove(Collider& c) {
    if (!c.proxy)
        return;
    Impl& m = *impl;
    m.detach(*c.proxy);
    swapRemove(m.colliders, c.proxy->slot, [](Collider& x) -> size_t& { return x.proxy->slot; });
    c.proxy.reset();
    m.structureChanged = true;
}

void PhysicsWorld::add(Rigidbody& r) {
    if (r.proxy)
        return;
    Impl& m = *impl;
    auto bp = std::make_unique<BodyProxy>();
    bp->owner = &r;
    bp->compound = std::make_unique<btCompoundShape>();
    bp->pose = bodyPose(r);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, bp->compound.get());
    info.m_startWorldTransform = detail::simulatedPose(*bp);
    bp->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *bp->body;
    body.setUserPointer(bp.get());
    body.setUserIndex(detail::kBodyObject);
    // Each body keeps its own gravity, switched by useGravity.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
    // Resting bodies stay awake so their contacts and pushes never wait on a wake-up.
    body.forceActivationState(DISABLE_DEACTIVATION);
    bp->group = layerBit(validLayer(r.gameObject().layer()));
    body.setLinearVelocity(toBullet(r.heldVelocity));
    body.setAngularVelocity(toBullet(r.heldAngularVelocity));
    bp->slot = m.bodies.size();
    r.proxy = std::move(bp);
    m.bodies.push_back(&r);
    m.world.addRigidBody(&body, r.proxy->group, r.proxy->mask);
    m.applySettings(r);
    if (!m.bodyByObject.emplace(&r.gameObject(), &r).second)
        log::error("'{}' has a second Rigidbody; its colliders belong to the first",
                   r.gameObject().name());
    m.structureChanged = true;
}

void PhysicsWorld::remove(Rigidbody& r) {
    if (!r.proxy)
        return;
    Impl& m = *impl;
    for (Collider* c : m.colliders)
        if (c->proxy->body == &r)
            m.detach(*c->proxy);
    r.heldVelocity = fromBullet(r.proxy->body->getLinearVelocity());
    r.heldAngularVelocity = fromBullet(r.proxy->body->getAngularVelocity());
    m.world.removeRigidBody(r.proxy->body.get());
    if (auto it = m.bodyByObject.find(&r.gameObject());
        it != m.bodyByObject.end() && it->second == &r)
        m.bodyByObject.erase(it);
    swapRemove(m.bodies, r.proxy->slot, [](Rigidbody& x) -> size_t& { return x.proxy->slot; });
    r.proxy.reset();
    m.structureChanged = true;
}

void PhysicsWorld::add(ConstantForce& f) {
    if (f.registered)
        return;
    f.registered = true;
    f.slot = impl->forces.size();
    impl->forces.push_back(&f);
}

void PhysicsWorld::remove(ConstantForce& f) {
    if (!f.registered)
        return;
    f.registered = false;
    swapRemove(impl->forces, f.slot, [](ConstantForce& x) -> size_t& { return x.slot; });
}

}  // namespace gs
