#include "platform/physics/PhysicsQueries.h"

#include "platform/core/GameObject.h"
#include "platform/physics/ColliderShapes.h"
#include "platform/physics/ContactTracker.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gs::detail {

namespace {

using Mode = ColliderProxy::Mode;

// Inside a contact query the wrapper of a compound holds the child shape; a mesh's wrapper
// holds a temporary triangle, so its object tells.
ColliderProxy* colliderOf(const btCollisionObjectWrapper* w) {
    if (auto* p = static_cast<ColliderProxy*>(w->getCollisionShape()->getUserPointer()))
        return p;
    const btCollisionObject* o = w->getCollisionObject();
    return o->getUserIndex() == kColliderObject ? static_cast<ColliderProxy*>(o->getUserPointer())
                                                : nullptr;
}

// Bullet's default ray test for convex shapes stops once its estimate is near enough, which on
// a long ray can be metres off: it reports hits on rays that pass beside a box, and the hit
// effect of a bullet then shows in the air. Its GJK cast is accurate, if dearer.
constexpr unsigned kAccurateConvexRays = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

struct ClosestRayHit final : btCollisionWorld::RayResultCallback {
    explicit ClosestRayHit(PhysicsQueries::Filter f) : filter(f) { m_flags |= kAccurateConvexRays; }
    PhysicsQueries::Filter filter;
    ColliderProxy* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a body's compound the index names the child shape; colliderAt ignores it for a
        // collider with its own object.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = colliderAt(r.m_collisionObject, index);
        // The broadphase entry stands for all colliders of a body, so the single collider is
        // checked again here. Returning the old fraction lets the ray pass through a rejected one.
        if (!p || !filter.accepts(*p))
            return m_closestHitFraction;
        // The first hit counts even at fraction 1, the very end of the ray; later ones must be
        // strictly nearer.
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
    SingleRayHit() { m_flags |= kAccurateConvexRays; }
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

// Where the ray enters the box, if it does before `limit`.
std::optional<float> rayEntersBox(Vec3 origin, Vec3 inverseDir, const btVector3& lo,
                                  const btVector3& hi, float limit) {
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
    if (enter <= exit)
        return enter;
    return std::nullopt;
}

// Where a ray from `origin` along `dir`, up to `limit` lengths of `dir`, is inside the box from
// `lo` to `hi`: from `enter` to `exit`, and `face`, the axis whose slab it enters last (-1 when it
// starts inside every slab).
struct BoxSpan {
    float enter, exit;
    int face;
};
std::optional<BoxSpan> spanInBox(const btVector3& origin, const btVector3& dir, const btVector3& lo,
                                 const btVector3& hi, float limit) {
    BoxSpan span{0, limit, -1};
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = dir[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i])
                return std::nullopt;
            continue;
        }
        float t1 = (lo[i] - o) / d;
        float t2 = (hi[i] - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > span.enter || (span.face < 0 && t1 == span.enter)) {
            span.enter = t1;
            span.face = i;
        }
        span.exit = std::min(span.exit, t2);
        if (span.enter > span.exit)
            return std::nullopt;
    }
    return span;
}

// Where a segment from `a` along `d` (as far as a + d) first meets a box centred on the origin
// with half extents `h`, as a share of d, and the face's normal there.
std::optional<std::pair<btScalar, btVector3>> segmentEntersBox(const btVector3& a,
                                                               const btVector3& d,
                                                               const btVector3& h) {
    const auto span = spanInBox(a, d, -h, h, 1);
    if (!span || span->face < 0 || span->enter <= 0)
        return std::nullopt;  // begins inside, where a ray does not hit the shape it leaves
    btVector3 normal(0, 0, 0);
    normal[span->face] = d[span->face] > 0 ? -1 : 1;
    return std::pair{span->enter, normal};
}

// The same for a sphere of radius `r` centred on the origin.
std::optional<std::pair<btScalar, btVector3>> segmentEntersSphere(const btVector3& a,
                                                                  const btVector3& d, btScalar r) {
    const btScalar c = a.length2() - r * r;
    const btScalar b = a.dot(d);
    const btScalar dd = d.length2();
    if (c <= 0 || b >= 0 || dd == 0)
        return std::nullopt;  // begins inside, or heads away
    const btScalar disc = b * b - dd * c;
    if (disc < 0)
        return std::nullopt;
    const btScalar t = (-b - std::sqrt(disc)) / dd;
    if (t > 1)
        return std::nullopt;
    return std::pair{t, (a + d * t) / r};
}

// A ray against one shape. Boxes and spheres, which nearly all of the game's colliders are, are
// met exactly and cheaply here; other shapes go to Bullet. Either way a shape the ray begins
// inside is not hit.
void castRay(const btTransform& from, const btTransform& to, btCollisionObject* object,
             const btCollisionShape* shape, const btTransform& pose,
             btCollisionWorld::RayResultCallback& cb) {
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) {
        btCollisionWorld::rayTestSingle(from, to, object, shape, pose, cb);
        return;
    }
    const btVector3 a = pose.invXform(from.getOrigin());
    const btVector3 d = pose.invXform(to.getOrigin()) - a;
    const auto hit =
        type == BOX_SHAPE_PROXYTYPE
            ? segmentEntersBox(a, d,
                               static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin())
            : segmentEntersSphere(a, d, static_cast<const btSphereShape*>(shape)->getRadius());
    if (!hit || hit->first >= cb.m_closestHitFraction)
        return;
    btCollisionWorld::LocalRayResult result(object, nullptr, pose.getBasis() * hit->second,
                                            hit->first);
    cb.addSingleResult(result, true);
}

struct SphereOverlaps final : btCollisionWorld::ContactResultCallback {
    SphereOverlaps(PhysicsQueries::Filter f, const btCollisionObject* p) : filter(f), probe(p) {}
    PhysicsQueries::Filter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0)
            return 0;
        // Bullet may pass the probe as either object, so the collider is taken from the other one.
        ColliderProxy* p = colliderOf(w0->getCollisionObject() == probe ? w1 : w0);
        if (!p || !filter.accepts(*p))
            return 0;
        // One collider can yield several contact points, for instance from many triangles of a
        // mesh, but is listed once.
        if (std::find(found.begin(), found.end(), p->owner) == found.end())
            found.push_back(p->owner);
        return 0;
    }
};

// The distance at which a ray leaves the box, or a negative value when it misses it.
float exitDistance(Vec3 origin, Vec3 dir, const btVector3& lo, const btVector3& hi) {
    const auto span =
        spanInBox(toBullet(origin), toBullet(dir), lo, hi, std::numeric_limits<float>::infinity());
    return span ? span->exit : -1;
}

struct NearestHit {
    size_t entry;
    float fraction;
    btVector3 normal;
};

// The nearest hit among the colliders whose bounds the ray enters, taken nearest bounds first,
// so that once one is hit those that begin beyond the hit need no test. Of two hits at the same
// distance the collider listed first wins, whichever bounds the ray met first. `entryAt(e)`
// gives where the ray enters entry e's bounds and its collider's place in the list;
// `cast(e, cb)` tests the ray against that collider and gives the collider's pose.
template <class EntryAt, class Cast>
std::optional<NearestHit> nearestHit(size_t count, float length, EntryAt entryAt, Cast cast) {
    std::optional<NearestHit> best;
    size_t bestOrder = 0;
    for (size_t e = 0; e < count; ++e) {
        const auto [enter, order] = entryAt(e);
        if (best && enter > best->fraction * length)
            break;
        const bool winsTies = best && order < bestOrder;
        const float fraction = best ? best->fraction : 1;
        SingleRayHit cb;
        cb.m_closestHitFraction = winsTies ? std::nextafter(fraction, 2.0f) : fraction;
        const btTransform& pose = cast(e, cb);
        if (!cb.hit || (best && cb.m_closestHitFraction > fraction) ||
            (best && cb.m_closestHitFraction == fraction && !winsTies))
            continue;
        best = NearestHit{e, cb.m_closestHitFraction,
                          cb.normalInWorld ? cb.normal : pose.getBasis() * cb.normal};
        bestOrder = order;
    }
    return best;
}

// Boxes and spheres are a few numbers each, so a probe can hold them rather than the collider.
bool keepsByValue(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE)
        return false;
    const btVector3& s = shape.getLocalScaling();
    return s.x() == 1 && s.y() == 1 && s.z() == 1;
}

// The kept copy of one collider a probe may strike.
template <class Candidate, class Target>
void keep(const Candidate& c, const std::pair<float, size_t>& entry, Target& t) {
    static_assert(sizeof t.pose == sizeof(btTransform));
    std::memcpy(t.pose, static_cast<const void*>(&c.pose), sizeof(btTransform));
    const auto& shape = static_cast<const btConvexInternalShape&>(*c.shape);
    t.box = shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btVector3& dims = shape.getImplicitShapeDimensions();
    t.dims[0] = dims.x();
    t.dims[1] = dims.y();
    t.dims[2] = dims.z();
    t.margin = shape.getMargin();
    t.enter = entry.first;
    t.order = entry.second;
}

// The grid cube of a coordinate (kCellRange when it is past what the grid's keys hold); a
// cube's edge is about the size of the game's fights, several aircraft across.
constexpr float kGridCell = 32;
constexpr int64_t kCellRange = int64_t{1} << 20;
int64_t cellOf(float v) {
    const float c = std::floor(v / kGridCell);
    return c > -kCellRange && c < kCellRange ? static_cast<int64_t>(c) : kCellRange;
}
uint64_t cellKey(int64_t x, int64_t y, int64_t z) {
    return static_cast<uint64_t>(x + kCellRange) << 42 |
           static_cast<uint64_t>(y + kCellRange) << 21 | static_cast<uint64_t>(z + kCellRange);
}

// Calls `each(key)` for every cube the box from `lo` to `hi` touches; false, calling nothing,
// when it spans more than `span` cubes along an axis or reaches past the grid.
template <class Each>
bool eachCell(const btVector3& lo, const btVector3& hi, int span, Each each) {
    int64_t from[3], to[3];
    for (int i = 0; i < 3; ++i) {
        from[i] = cellOf(lo[i]);
        to[i] = cellOf(hi[i]);
        if (from[i] == kCellRange || to[i] == kCellRange || to[i] - from[i] >= span)
            return false;
    }
    for (int64_t x = from[0]; x <= to[0]; ++x)
        for (int64_t y = from[1]; y <= to[1]; ++y)
            for (int64_t z = from[2]; z <= to[2]; ++z)
                each(cellKey(x, y, z));
    return true;
}

// The bounds of the ray from `origin` as far as `length` along `dir`.
std::pair<btVector3, btVector3> rayBox(Vec3 origin, Vec3 dir, float length) {
    btVector3 lo = toBullet(origin), hi = lo;
    const btVector3 end = toBullet(origin + dir * length);
    lo.setMin(end);
    hi.setMax(end);
    return {lo, hi};
}

}  // namespace

void PhysicsQueries::fileInGrid(Candidates& set) {
    for (uint32_t i = 0; i < set.items.size(); ++i) {
        const Candidate& c = set.items[i];
        if (!eachCell(c.lo, c.hi, Candidates::kSpan,
                      [&](uint64_t key) { set.cells[key].push_back(i); }))
            set.everywhere.push_back(i);
    }
    set.seen.assign(set.items.size(), 0);
}

bool PhysicsQueries::listed(const Candidates& set, Vec3 origin, Vec3 dir, float maxDistance) {
    if (!set.overflow)
        return true;
    if (!std::isfinite(maxDistance))
        return false;
    const auto [lo, hi] = rayBox(origin, dir, maxDistance);
    return eachCell(lo, hi, Candidates::kSpan, [](uint64_t) {});
}

PhysicsQueries::PhysicsQueries(btCollisionWorld& w, btBroadphaseInterface& b,
                               const std::vector<Collider*>& c, TransformSync& t)
    : world(w), broadphase(b), colliders(c), transforms(t) {}

PhysicsQueries::Candidates& PhysicsQueries::candidates(Filter filter, uint64_t poseEpoch) {
    if (candidateEpoch != poseEpoch) {
        candidateSets.clear();
        candidateEpoch = poseEpoch;
    }
    for (Candidates& set : candidateSets)
        if (set.filter.mask == filter.mask && set.filter.skipTriggers == filter.skipTriggers)
            return set;
    Candidates& set = candidateSets.emplace_back();
    set.filter = filter;
    for (Collider* c : colliders) {
        ColliderProxy& p = *c->proxy;
        if (p.mode == Mode::Detached || !filter.accepts(p))
            continue;
        Candidate rc{&p, p.object.get(), p.shape.get(), {}, {}, {}};
        if (p.mode == Mode::Child) {
            BodyProxy& bp = *p.body->proxy;
            rc.object = bp.body.get();
            rc.pose = bp.body->getWorldTransform() * bp.compound->getChildTransform(p.childIndex);
        } else {
            rc.pose = p.object->getWorldTransform();
        }
        rc.shape->getAabb(rc.pose, rc.lo, rc.hi);
        set.items.push_back(rc);
    }
    if (set.items.size() > Candidates::kLimit) {
        set.overflow = true;
        fileInGrid(set);
    }
    return set;
}

float PhysicsQueries::rayLength(Vec3 origin, Vec3 dir, float maxDistance) const {
    // An unlimited ray ends where it leaves everything there is to hit, which keeps the
    // hit fraction as precise as a short ray's. The bounds may still take in a body's whole
    // last step rather than where it ended; the pad is far more than a step moves it past that.
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    // The extra unit on each side keeps a surface lying right on the bounds from falling at the
    // very end of the ray.
    btVector3 pad(1, 1, 1);
    float exit = exitDistance(origin, dir, lo - pad, hi + pad);
    if (exit < 0)
        return -1;
    // With bounds left after 40, a limit of 1000 becomes 40 and a limit of 10 stays 10.
    return std::min(maxDistance, exit);
}

bool PhysicsQueries::enterBounds(Candidates& set, Vec3 origin, Vec3 dir, float maxDistance) {
    Vec3 inverse{1 / dir.x, 1 / dir.y, 1 / dir.z};
    entries.clear();
    auto offer = [&](size_t i) {
        const Candidate& c = set.items[i];
        if (auto enter =
                rayEntersBox(origin, inverse, c.lo, c.hi, std::numeric_limits<float>::infinity()))
            entries.push_back({*enter, i});
    };
    if (!set.overflow) {
        for (size_t i = 0; i < set.items.size(); ++i)
            offer(i);
    } else {
        const uint32_t query = ++set.queries;
        const auto [lo, hi] = rayBox(origin, dir, maxDistance);
        eachCell(lo, hi, Candidates::kSpan, [&](uint64_t key) {
            auto cell = set.cells.find(key);
            if (cell == set.cells.end())
                return;
            for (uint32_t i : cell->second)
                if (set.seen[i] != query) {
                    set.seen[i] = query;
                    offer(i);
                }
        });
        for (uint32_t i : set.everywhere)
            offer(i);
    }
    std::sort(entries.begin(), entries.end());
    return !entries.empty();
}

void PhysicsQueries::endEntriesAt(float length) {
    // A ray that ends at `length` enters just the bounds it enters by then; they come first.
    while (!entries.empty() && entries.back().first > length)
        entries.pop_back();
}

std::optional<RaycastHit> PhysicsQueries::raycast(Vec3 origin, Vec3 dir, float maxDistance,
                                                  LayerMask layerMask, QueryTriggers triggers,
                                                  uint64_t poseEpoch) {
    Filter filter{layerMask, triggers == QueryTriggers::Ignore};
    Candidates& set = candidates(filter, poseEpoch);
    const bool byList = listed(set, origin, dir, maxDistance);
    // Most rays meet no bounds at all; they need no length.
    if (byList && !enterBounds(set, origin, dir, maxDistance))
        return std::nullopt;
    float length = rayLength(origin, dir, maxDistance);
    if (length <= 0)
        return std::nullopt;
    btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    btTransform to(btQuaternion::getIdentity(), toBullet(origin + dir * length));

    ColliderProxy* best = nullptr;
    float fraction = 1;
    btVector3 normal(0, 0, 0);
    if (byList) {
        // A handful of colliders on the mask, or near a short ray: test them alone rather
        // than walk every collider's bounds along the ray.
        endEntriesAt(length);
        auto at = [&](size_t e) { return entries[e]; };
        auto cast = [&](size_t e, SingleRayHit& cb) -> const btTransform& {
            const Candidate& c = set.items[entries[e].second];
            castRay(from, to, c.object, c.shape, c.pose, cb);
            return c.pose;
        };
        if (auto n = nearestHit(entries.size(), length, at, cast)) {
            best = set.items[entries[n->entry].second].collider;
            fraction = n->fraction;
            normal = n->normal;
        }
    } else {
        transforms.refreshBounds();
        ClosestRayHit cb(filter);
        world.rayTest(from.getOrigin(), to.getOrigin(), cb);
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

RayProbe PhysicsQueries::probe(Vec3 origin, Vec3 dir, float maxDistance, LayerMask layerMask,
                               QueryTriggers triggers, uint64_t poseEpoch) {
    RayProbe p;
    Candidates& set = candidates({layerMask, triggers == QueryTriggers::Ignore}, poseEpoch);
    if (listed(set, origin, dir, maxDistance)) {
        if (!enterBounds(set, origin, dir, maxDistance))
            return p;
        float length = rayLength(origin, dir, maxDistance);
        if (length <= 0)
            return p;
        endEntriesAt(length);
        if (entries.empty())
            return p;
        auto byValue = [&](const std::pair<float, size_t>& e) {
            return keepsByValue(*set.items[e.second].shape);
        };
        if (entries.size() <= RayProbe::kTargets &&
            std::all_of(entries.begin(), entries.end(), byValue)) {
            p.settled = false;
            p.origin = origin;
            p.direction = dir;
            p.length = length;
            p.targets = entries.size();
            for (size_t k = 0; k < entries.size(); ++k)
                keep(set.items[entries[k].second], entries[k], p.target[k]);
            return p;
        }
    }
    // More colliders than a probe holds, or shapes it does not: worked out at once.
    if (auto hit = raycast(origin, dir, maxDistance, layerMask, triggers, poseEpoch))
        p.hit = hit->point;
    return p;
}

std::vector<Collider*> PhysicsQueries::overlapSphere(Vec3 center, float radius, LayerMask layerMask,
                                                     QueryTriggers triggers) {
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(center)));
    SphereOverlaps cb({layerMask, triggers == QueryTriggers::Ignore}, &probe);
    transforms.refreshBounds();
    world.contactTest(&probe, cb);
    return std::move(cb.found);
}

}  // namespace gs::detail

namespace gs {

std::optional<Vec3> RayProbe::hitPoint() {
    if (settled)
        return hit;
    settled = true;
    btTransform from(btQuaternion::getIdentity(), detail::toBullet(origin));
    btTransform to(btQuaternion::getIdentity(), detail::toBullet(origin + direction * length));
    btTransform poses[kTargets];
    std::optional<btBoxShape> boxes[kTargets];
    std::optional<btSphereShape> spheres[kTargets];
    auto at = [&](size_t e) { return std::pair<float, size_t>{target[e].enter, target[e].order}; };
    auto cast = [&](size_t e, detail::SingleRayHit& cb) -> const btTransform& {
        const Target& t = target[e];
        std::memcpy(static_cast<void*>(&poses[e]), t.pose, sizeof(btTransform));
        const btCollisionShape* shape = nullptr;
        if (t.box) {
            boxes[e].emplace(btVector3(1, 1, 1));
            boxes[e]->setMargin(t.margin);
            boxes[e]->setImplicitShapeDimensions(btVector3(t.dims[0], t.dims[1], t.dims[2]));
            shape = &*boxes[e];
        } else {
            shape = &spheres[e].emplace(t.dims[0]);
        }
        detail::castRay(from, to, nullptr, shape, poses[e], cb);
        return poses[e];
    };
    if (auto n = detail::nearestHit(targets, length, at, cast)) {
        float distance = n->fraction * length;
        hit = origin + direction * distance;
    }
    return hit;
}

}  // namespace gs
