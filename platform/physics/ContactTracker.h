#pragma once

// Which pairs of colliders touch after a step, and the news of the pairs that began touching,
// delivered to the behaviours on both colliders' objects and on their rigid bodies' objects.

#include "platform/core/Object.h"
#include "platform/physics/BulletProxies.h"

#include <unordered_set>

namespace gs::detail {

// A body's own colliders never touch each other.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info);
// A body's broadphase entry carries the layers of all its colliders; this keeps each pair of
// shapes to the collision matrix.
bool shapePairFilter(const btCollisionShape* a, const btCollisionShape* b);

// The collider behind a collision object; `index` picks the child of a body's compound.
ColliderProxy* colliderAt(const btCollisionObject* o, int index);

class ContactTracker {
public:
    // Compares the dispatcher's contacts with those of the last step and reports the new ones.
    // Nothing of Bullet's is walked while the behaviours hear of them, so they may add and
    // remove anything.
    void dispatch(btCollisionDispatcher& dispatcher);

private:
    struct Key {
        Handle a, b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key keyOf(const Collider& x, const Collider& y);
    static bool reports(const ColliderProxy& a, const ColliderProxy& b, bool trigger);

    std::unordered_set<Key, KeyHash> touching;
};

}  // namespace gs::detail
