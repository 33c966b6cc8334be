#pragma once

// Keeps Bullet's bodies and collision objects in step with the components and their
// transforms: which body each collider belongs to, the shapes built from the colliders' data,
// the bodies' settings, and the poses pushed in before a step and pulled back out after it.

#include "platform/physics/BulletProxies.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gs {
class GameObject;
}

namespace gs::detail {

// The object's pose, as Bullet keeps it for its body.
Pose bodyPose(const Rigidbody& b);

class TransformSync {
public:
    TransformSync(btDiscreteDynamicsWorld& world, const std::vector<Collider*>& colliders,
                  const std::vector<Rigidbody*>& bodies);

    // Brings Bullet up to the components and transforms as code left them.
    void sync();
    // The same, unless nothing changed structurally and it already ran this frame.
    void ensureSynced();
    // Writes the simulated bodies back into their transforms after a step.
    void pull();
    // Fits the broadphase bounds of the bodies moved by the last step to where they now are,
    // for queries that find their candidates through those bounds.
    void refreshBounds();
    // Brings a body's broadphase bounds up to where it now is; a coasting body's are filed
    // ahead along its path and kept while they still hold it.
    void refile(BodyProxy& bp);
    // Whether a body may coast through the next step, and the switch between coasting and
    // being simulated.
    static bool canCoast(const BodyProxy& bp);
    void setCoasting(BodyProxy& bp, bool coasting);

    void detach(ColliderProxy& p);
    void applySettings(Rigidbody& r);
    // Something was added, removed or moved between bodies.
    void markStructureChanged() { structureChanged = true; }
    // Records `r` as its object's body; false when the object already has one.
    bool claimObject(Rigidbody& r);
    void releaseObject(Rigidbody& r);

    // Changes whenever Bullet's poses do, which outdates anything cached about where things are.
    uint64_t poseEpoch() const { return epoch; }
    void posesChanged() { ++epoch; }

private:
    Rigidbody* findBody(const Collider& c) const;
    void buildShape(ColliderProxy& p, const ColliderShape& s, Vec3 scale);
    void attach(ColliderProxy& p, Rigidbody* body, ColliderProxy::Mode mode);
    void syncOwnPose(ColliderProxy& p);
    void syncCollider(ColliderProxy& p);
    void updateMass(BodyProxy& bp);
    void rebuildCompound(BodyProxy& bp);
    void syncBody(BodyProxy& bp, bool force);

    btDiscreteDynamicsWorld& world;
    const std::vector<Collider*>& colliders;
    const std::vector<Rigidbody*>& bodies;
    std::unordered_map<const GameObject*, Rigidbody*> bodyByObject;
    bool structureChanged = false;
    bool boundsStale = false;
    uint64_t seenParenting = ~uint64_t{0};
    int64_t syncedFrame = -1;
    uint64_t epoch = 0;
};

}  // namespace gs::detail
