#pragma once

// Ray and sphere queries against Bullet's world, kept to layer masks and trigger choices.

#include "platform/physics/BulletProxies.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TransformSync.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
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
    // The colliders one filter lets through. A set that grows past the limit is too many to
    // walk for every ray: it files them in a grid of cubes, where a short ray finds those
    // whose bounds share a cube with its own, and leaves longer rays to Bullet's broadphase.
    struct Candidates {
        static constexpr size_t kLimit = 64;
        // The most grid cubes along an axis that a collider's bounds (else it is offered to
        // every ray) or a ray's (else the broadphase answers it) may span.
        static constexpr int kSpan = 4;
        Filter filter;
        bool overflow = false;
        std::vector<Candidate> items;
        std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
        std::vector<uint32_t> everywhere;
        // The last query that gathered each item, so that one filed in several cubes counts
        // once.
        std::vector<uint32_t> seen;
        uint32_t queries = 0;
    };

    Candidates& candidates(Filter filter, uint64_t poseEpoch);
    static void fileInGrid(Candidates& set);
    float rayLength(Vec3 origin, Vec3 dir, float maxDistance) const;
    // Whether the set's own list answers a ray of at most `maxDistance`: a small set always,
    // a gridded one for a short ray.
    static bool listed(const Candidates& set, Vec3 origin, Vec3 dir, float maxDistance);
    // Where the unlimited ray enters each candidate's bounds, nearest first, into `entries`;
    // false when it enters none. A gridded set offers those that may lie within
    // `maxDistance`, which are all the ray can meet.
    bool enterBounds(Candidates& set, Vec3 origin, Vec3 dir, float maxDistance);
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
