/*
 * Turns the contact points Bullet holds after a step into one-time enter callbacks on behaviours.
 * Two hooks first cut down what Bullet tests: one drops pairs within the same body, the other
 * drops child shapes whose layers do not collide. The dispatch then maps each remaining point back
 * to its two colliders, keeps the pairs that were not touching at the previous dispatch, and
 * copies what the callbacks need into records. Only when the set of touching pairs has been
 * replaced are the records delivered, first to one side and then to the other.
 */
#include "platform/physics/ContactTracker.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

#include <vector>

namespace gs::detail {

namespace {

const Rigidbody* bodyOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kBodyObject:
            return static_cast<const BodyProxy*>(o->getUserPointer())->owner;
        case kColliderObject:
            return static_cast<const ColliderProxy*>(o->getUserPointer())->body;
        default:
            return nullptr;
    }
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
        if (auto* b = componentCast<Behaviour>(&o.component(i)))
            out.emplace_back(b);
}

// Calls every behaviour of one side, holding only references: a callback may remove any of
// them, the receiver included, or destroy either object.
void deliver(const BegunContact& e, int self) {
    int other = 1 - self;
    Collider* me = e.collider[self].get();
    // Checked for each side, since delivery to the first side may already have destroyed either
    // collider.
    if (!me || !e.collider[other])
        return;
    std::vector<Ref<Behaviour>> receivers;
    collectBehaviours(me->gameObject(), receivers);
    // A body on the collider's own object is skipped here, or its behaviours would be called
    // twice.
    if (Rigidbody* body = e.body[self].get(); body && &body->gameObject() != &me->gameObject())
        collectBehaviours(body->gameObject(), receivers);
    for (const auto& r : receivers) {
        Collider* them = e.collider[other].get();
        if (!them)
            return;
        Behaviour* b = r.get();
        // Tested just before the call, so a behaviour that an earlier callback disabled hears
        // nothing.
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
        // With a ball first and the floor second, normalOnB is (0, 1, 0): the ball receives it as
        // it is, the floor receives (0, -1, 0).
        c.normal = self == 0 ? e.normalOnB : -e.normalOnB;
        c.relativeVelocity = e.velocity[self] - e.velocity[other];
        b->onCollisionEnter(c);
    }
}

}  // namespace

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Rigidbody* body = bodyOf(a);
    // Two static colliders both give null, which must not count as sharing a body.
    if (body && body == bodyOf(b))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool shapePairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    const auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb)
        return true;
    return Layers::collides(pa->layer, pb->layer);
}

ColliderProxy* colliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderObject)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject)
        return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    // Rejects the -1 that a ray hit without shape info passes in. An object of a collider's own
    // ignores the index, which for a mesh is no child number.
    if (index < 0 || index >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<ColliderProxy*>(compound->getChildShape(index)->getUserPointer());
}

size_t ContactTracker::KeyHash::operator()(const Key& k) const {
    uint64_t x = (uint64_t{k.a.index} << 32 | k.a.generation) * 0x9e3779b97f4a7c15ull;
    uint64_t y = (uint64_t{k.b.index} << 32 | k.b.generation) * 0xc2b2ae3d27d4eb4full;
    // The different multipliers and the shift make the hash depend on which handle comes first, so
    // keys must be put in order beforehand.
    return static_cast<size_t>(x ^ (y >> 1));
}

ContactTracker::Key ContactTracker::keyOf(const Collider& x, const Collider& y) {
    Handle hx = x.handle();
    Handle hy = y.handle();
    // Bullet may list a pair either way round; indices 7 and 3 give the same key as 3 and 7.
    if (hy.index < hx.index)
        std::swap(hx, hy);
    return {hx, hy};
}

bool ContactTracker::reports(const ColliderProxy& a, const ColliderProxy& b, bool trigger) {
    // Triggers need a body on one side; solid contacts need a body that is simulated.
    if (trigger)
        return a.body || b.body;
    auto simulated = [](const ColliderProxy& p) { return p.body && !p.body->proxy->kinematic; };
    return simulated(a) || simulated(b);
}

void ContactTracker::dispatch(btCollisionDispatcher& dispatcher) {
    std::vector<BegunContact> begun;
    std::unordered_set<Key, KeyHash> now;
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
            // A pair turned away here is not remembered, so if it starts to qualify while still
            // touching, it is reported then.
            if (!reports(*a, *b, trigger))
                continue;
            Key key = keyOf(*a->owner, *b->owner);
            // The insert must run even for a pair already touching, or the swap below would forget
            // it and the next step would report it again. A pair with three points yields one
            // record, from its first accepted point.
            if (!now.insert(key).second || touching.contains(key))
                continue;
            BegunContact e;
            e.collider[0] = a->owner;
            e.collider[1] = b->owner;
            e.body[0] = a->body;
            e.body[1] = b->body;
            // The solver has already changed the body's current velocity by now, so the one saved
            // before the step is used; a static side counts as zero.
            e.velocity[0] = a->body ? a->body->proxy->stepVelocity : Vec3{};
            e.velocity[1] = b->body ? b->body->proxy->stepVelocity : Vec3{};
            e.trigger = trigger;
            e.point = fromBullet((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            e.normalOnB = fromBullet(pt.m_normalWorldOnB);
            begun.push_back(std::move(e));
        }
    }
    // Pairs that parted drop out here without a callback, and count as new if they meet again.
    touching.swap(now);
    // Nothing of Bullet's is walked from here on: callbacks may add and remove anything.
    for (const BegunContact& e : begun) {
        deliver(e, 0);
        deliver(e, 1);
    }
}

}  // namespace gs::detail
