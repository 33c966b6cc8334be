/*
 * Turns the loss of aim targets into the death of the whole ground target. The start step collects
 * the zones and listens to them, a reported death takes one off the list, and the last one leads
 * to onDie. An explosive target then runs blast, which calls onDie on its neighbours, so one kill
 * can pass through a chain of targets by recursion.
 */
#include "levels/LandTarget.h"

#include "combat/TagLayers.h"
#include "levels/Soldier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace gs {

void LandTarget::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("boomEffectTemplate", boomEffectTemplate);
    v.field("deadMat", deadMat);
    v.field("canBoom", canBoom);
    v.field("boomRadius", boomRadius);
}

void LandTarget::onStart() {
    for (FireRaycastTarget* zone : gameObject().getComponentsInChildren<FireRaycastTarget>()) {
        // A disabled zone is left out, so the target's death does not wait for it.
        if (!zone->enabled())
            continue;
        zone->onDead.add(this, &LandTarget::onFireRaycastTargetDestory);
        allFireRaycastTargets.emplace_back(zone);
    }
}

void LandTarget::onFireRaycastTargetDestory(FireRaycastTarget& target) {
    auto it = std::find_if(allFireRaycastTargets.begin(), allFireRaycastTargets.end(),
                           [&](const Ref<FireRaycastTarget>& z) { return z.get() == &target; });
    // A zone that reports twice counts once.
    if (it == allFireRaycastTargets.end())
        return;
    allFireRaycastTargets.erase(it);
    if (allFireRaycastTargets.empty())
        onDie();
}

void LandTarget::onDie() {
    if (dead)
        return;
    // Set before the listeners and the blast run. If A sets off B, the blast of B finds A marked
    // dead and passes it over; set any later, the two would call each other without end.
    dead = true;
    if (onDead.hasListeners())
        onDead.invoke(*this);
    if (deadMat)
        becomeWreck();
    else
        service<World>().destroy(gameObject());
    if (boomEffectTemplate)
        service<World>().instantiate(boomEffectTemplate, transform().position(), Quat::identity());
    // A soldier has its own death and leaves here, so even with canBoom set it makes no blast and
    // plays neither explosion sound.
    if (Soldier* soldier = gameObject().getComponent<Soldier>()) {
        soldier->onDie();
        return;
    }
    if (canBoom) {
        blast();
        SoundManager::Instance().playSound(SoundManager::Sound::targetOilExplod);
    } else {
        SoundManager::Instance().playSound(SoundManager::Sound::targetLandExplod);
    }
}

void LandTarget::becomeWreck() {
    for (MeshRenderer* mesh : gameObject().getComponentsInChildren<MeshRenderer>())
        if (mesh->enabled())
            mesh->setMaterials({deadMat});
}

void LandTarget::blast() {
    PhysicsWorld* physics = findService<PhysicsWorld>();
    if (!physics)
        return;
    // Held as references because a death in the loop below can destroy objects found with it; an
    // entry that has gone reads as null and is skipped.
    std::vector<Ref<Collider>> found;
    for (Collider* c : physics->overlapSphere(transform().position(), boomRadius,
                                              Layers::mask({TagLayers::layerEnemyHit})))
        found.emplace_back(c);
    for (const Ref<Collider>& c : found) {
        Collider* collider = c.get();
        if (!collider)
            continue;
        LandTarget* neighbour = collider->gameObject().getComponentInParent<LandTarget>();
        // A neighbour with several colliders in reach is found several times; after the first, its
        // dead flag skips it.
        if (!neighbour || neighbour == this || neighbour->dead)
            continue;
        neighbour->onDie();
        neighbour->removeAimTargets();
    }
}

void LandTarget::removeAimTargets() {
    for (const Ref<FireRaycastTarget>& zone : allFireRaycastTargets)
        if (FireRaycastTarget* z = zone.get())
            service<World>().destroy(z->gameObject());
    allFireRaycastTargets.clear();
}

}  // namespace gs
