#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/BulletProxies.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/TransformSync.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace gs {

using detail::bodyPose;
using detail::BodyProxy;
using detail::ColliderProxy;
using detail::fromBullet;
using detail::layerBit;
using detail::nearCallback;
using detail::shapePairFilter;
using detail::simulatedPose;
using detail::toBullet;
using detail::validLayer;

namespace {

int liveWorlds = 0;

// Bullet's pools for contact manifolds and collision algorithms, sized for a few thousand
// touching pairs by default (about 4.4 MB at once). A fight here has a dozen or so pairs of
// overlapping bounds at its busiest, so a couple of hundred each leave ample room; should a
// pool ever fill, Bullet takes the rest from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// Bullet's world with one pass cut to what this game needs. Predictive contacts come only from
// bodies with continuous collision (a motion threshold), which no body here has; without them
// the pass predicts every body's move only to throw it away, and resets hit fractions.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            m_nonStaticRigidBodies[i]->setHitFraction(1);
    }

    // Coasting bodies are kinematic to Bullet only so that it leaves them out of its
    // integration and solver: their velocity is their own, not one worked out from their
    // moves, and the world files their bounds itself.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (body && body->getActivationState() != ISLAND_SLEEPING &&
                body->isKinematicObject() && !coasting(*body))
                body->saveKinematicState(timeStep);
        }
    }
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if ((m_forceUpdateAllAabbs || o->isActive()) && !coasting(*o))
                updateSingleAabb(o);
        }
    }

private:
    static bool coasting(const btCollisionObject& o) {
        return o.getUserIndex() == detail::kBodyObject &&
               static_cast<const BodyProxy*>(o.getUserPointer())->coasting;
    }
};

// Removes in constant time by moving the last element into the hole, so list order is not kept.
// With [A, B, C] and slot 0, C moves to the front, its stored slot becomes 0 and the list ends as
// [C, B]. Removing the last element writes its own slot once more, so its proxy must still exist
// here.
template <class T, class Slot>
void swapRemove(std::vector<T*>& list, size_t slot, Slot slotOf) {
    list[slot] = list.back();
    slotOf(*list[slot]) = slot;
    list.pop_back();
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<ConstantForce*> forces;
    detail::TransformSync transforms{world, colliders, bodies};
    detail::ContactTracker contacts;
    detail::PhysicsQueries queries{world, broadphase, colliders, transforms};

    Impl() {
        // Every body copies the gravity when it enters, so it is set before any does.
        world.setGravity(btVector3(0, kGravity, 0));
        // Static colliders get their bounds refreshed when code moves them, not every step.
        world.setForceUpdateAllAabbs(false);
        // Pairs are found once per step for all moved bounds, not once per moved bound.
        broadphase.m_deferedcollide = true;
        dispatcher.setNearCallback(&nearCallback);
    }

    void detach(ColliderProxy& p) { transforms.detach(p); }

    // Bullet clears accumulated forces at the end of stepSimulation, so these are added again for
    // each step. A force whose object has no body in the simulation is skipped.
    void applyConstantForces() {
        for (ConstantForce* f : forces) {
            Rigidbody* r = f->gameObject().getComponent<Rigidbody>();
            if (!r || !r->proxy)
                continue;
            r->proxy->body->applyCentralForce(toBullet(f->force));
            r->proxy->body->applyTorque(toBullet(f->torque));
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {
    ++liveWorlds;
    // A compound enters the broadphase with the combined layers of its children, so two objects
    // can pair up there though some of their children should not touch; Bullet asks these
    // callbacks about child pairs.
    gCompoundChildShapePairCallback = &shapePairFilter;
    gCompoundCompoundChildShapePairCallback = &shapePairFilter;
}

PhysicsWorld::~PhysicsWorld() {
    Impl& m = *impl;
    // Components outlive the world in some teardown orders; leave them without Bullet state.
    for (Collider* c : m.colliders)
        m.detach(*c->proxy);
    for (Rigidbody* r : m.bodies) {
        // With the proxy gone, velocity() answers from these held values, and a later add starts
        // the body with them.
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
    m.transforms.sync();
    m.applyConstantForces();
    for (Rigidbody* r : m.bodies) {
        btRigidBody& body = *r->proxy->body;
        r->proxy->stepVelocity = fromBullet(body.getLinearVelocity());
        // The gyroscopic term of a body that neither spins nor is twisted comes out zero, and
        // adding it to a zero torque changes no bit, so the solver is spared working it out.
        // Most bodies in a fight are bullets, which never turn.
        const bool still =
            detail::isZero(body.getAngularVelocity()) && detail::isZero(body.getTotalTorque());
        const int flags = body.getFlags();
        body.setFlags(still ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                            : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        m.transforms.setCoasting(*r->proxy, detail::TransformSync::canCoast(*r->proxy));
    }
    // No sub-steps: the engine's step is the simulation's step.
    m.world.stepSimulation(dt, 0);
    // Bullet finds contacts where bodies stand when the step begins and moves them after; the
    // coasting bodies go on in the same order, by the same sum Bullet integrates them with. A
    // step too short for Bullet to take moves nothing.
    for (Rigidbody* r : m.bodies) {
        detail::BodyProxy& bp = *r->proxy;
        if (!bp.coasting || btFuzzyZero(dt))
            continue;
        btRigidBody& body = *bp.body;
        btTransform t = body.getWorldTransform();
        t.setOrigin(t.getOrigin() + body.getLinearVelocity() * dt);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        m.transforms.refile(bp);
    }
    m.transforms.pull();
    m.transforms.posesChanged();
    m.contacts.dispatch(m.dispatcher);
}

void PhysicsWorld::syncTransforms() {
    impl->transforms.sync();
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask layerMask, QueryTriggers triggers) {
    Vec3 dir = direction.normalized();
    // A zero direction has no ray to follow, and the negated test also rejects a NaN distance.
    // These exits come before the sync, so a pointless query costs none.
    if (dir == Vec3{} || !(maxDistance > 0) || layerMask == 0)
        return std::nullopt;
    Impl& m = *impl;
    m.transforms.ensureSynced();
    return m.queries.raycast(origin, dir, maxDistance, layerMask, triggers,
                             m.transforms.poseEpoch());
}

RayProbe PhysicsWorld::probe(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                             QueryTriggers triggers) {
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !(maxDistance > 0) || layerMask == 0)
        return {};
    Impl& m = *impl;
    m.transforms.ensureSynced();
    return m.queries.probe(origin, dir, maxDistance, layerMask, triggers, m.transforms.poseEpoch());
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) {
    // Radius 0 is allowed and tests a point; a negative or NaN radius finds nothing.
    if (!(radius >= 0) || layerMask == 0)
        return {};
    Impl& m = *impl;
    m.transforms.ensureSynced();
    return m.queries.overlapSphere(center, radius, layerMask, triggers);
}

void PhysicsWorld::add(Collider& c) {
    if (c.proxy)
        return;
    Impl& m = *impl;
    c.proxy = std::make_unique<ColliderProxy>();
    c.proxy->owner = &c;
    c.proxy->slot = m.colliders.size();
    m.colliders.push_back(&c);
    // Makes the next query sync even if one already ran this frame, so the new collider can be
    // found.
    m.transforms.markStructureChanged();
}

void PhysicsWorld::remove(Collider& c) {
    if (!c.proxy)
        return;
    Impl& m = *impl;
    // The proxy is freed last: Bullet may hold its shape until detach, and swapRemove reads the
    // slot through it.
    m.detach(*c.proxy);
    swapRemove(m.colliders, c.proxy->slot, [](Collider& x) -> size_t& { return x.proxy->slot; });
    c.proxy.reset();
    m.transforms.markStructureChanged();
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
    info.m_startWorldTransform = simulatedPose(*bp);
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
    // Moving the pointer leaves the BodyProxy where it is, so `body` and the user pointer stay
    // valid. applySettings needs the body in the world already, because it may take it out and put
    // it back.
    r.proxy = std::move(bp);
    m.bodies.push_back(&r);
    m.world.addRigidBody(&body, r.proxy->group, r.proxy->mask);
    m.transforms.applySettings(r);
    if (!m.transforms.claimObject(r))
        log::error("'{}' has a second Rigidbody; its colliders belong to the first",
                   r.gameObject().name());
    m.transforms.markStructureChanged();
}

void PhysicsWorld::remove(Rigidbody& r) {
    if (!r.proxy)
        return;
    Impl& m = *impl;
    // Matches by the recorded body, which covers colliders without a shape too, so no proxy keeps
    // a pointer to the removed body. The next sync looks for another body for each, or makes it
    // static.
    for (Collider* c : m.colliders)
        if (c->proxy->body == &r)
            m.detach(*c->proxy);
    r.heldVelocity = fromBullet(r.proxy->body->getLinearVelocity());
    r.heldAngularVelocity = fromBullet(r.proxy->body->getAngularVelocity());
    m.world.removeRigidBody(r.proxy->body.get());
    m.transforms.releaseObject(r);
    swapRemove(m.bodies, r.proxy->slot, [](Rigidbody& x) -> size_t& { return x.proxy->slot; });
    r.proxy.reset();
    m.transforms.markStructureChanged();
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
