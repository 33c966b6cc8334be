#pragma once

// Ray and sphere queries against Bullet's world, kept to layer masks and trigger choices.

#include "platform/physics/BulletProxies.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TransformSync.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace gs::detail {

class PhysicsQueries {
public:
    PhysicsQueries(btCollisionWorld& world, btBroadphaseInterface& broadphase,
                   const std::vector<Collider*>& colliders, TransformSync& transforms);

    // Both expect Bullet brought up to the transforms; `poseEpoch` changes whenever Bullet's
    // poses do.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask layerMask,
                                      QueryTriggers triggers, uint64_t poseEpoch);
    RayProbe probe(Vec3 origin, Vec3 dir, float maxDistance, LayerMask layerMask,
                   QueryTriggers triggers, uint64_t poseEpoch);
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask layerMask,
                                         QueryTriggers triggers);

    struct Filter {
        LayerMask mask;
        bool skipTriggers;
        bool accepts(const ColliderProxy& p) const {
            return ((mask >> p.layer) & 1u) && !(skipTriggers && p.trigger);
        }
        bool accepts(const btBroadphaseProxy* proxy) const {
            return (static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask) != 0;
        }
    };

private:
    // A collider a ray query may hit, with its bounds where it stands now.
    struct Candidate {
        ColliderProxy* collider;
        btCollisionObject* object;
        const btCollisionShape* shape;
        btTransform pose;
        btVector3 lo, hi;
    };
    // The colliders one filter lets through; a set that grows past the limit is left to
    // Bullet's broadphase instead.
    struct Candidates {
        static constexpr size_t kLimit = 64;
        Filter filter;
        bool overflow = false;
        std::vector<Candidate> items;
    };

    const Candidates& candidates(Filter filter, uint64_t poseEpoch);
    float rayLength(Vec3 origin, Vec3 dir, float maxDistance) const;
    // Where the unlimited ray enters each candidate's bounds, nearest first, into `entries`;
    // false when it enters none.
    bool enterBounds(const Candidates& set, Vec3 origin, Vec3 dir);
    void endEntriesAt(float length);

    btCollisionWorld& world;
    btBroadphaseInterface& broadphase;
    const std::vector<Collider*>& colliders;
    TransformSync& transforms;
    uint64_t candidateEpoch = ~uint64_t{0};
    std::vector<Candidates> candidateSets;
    // Where a ray enters each candidate's bounds, with the candidate's place in its set.
    std::vector<std::pair<float, size_t>> entries;
};

}  // namespace gs::detail
