/*
 * Keeps a hit zone's marker in place and turns damage into a flash or a death. PlayerPlane
 * switches the marker's opacity as its sight moves between targets, while bullets call onAttacked.
 * The first fatal hit sets a flag that shuts out later ones, then die places the effects, tells
 * the listeners and requests removal.
 */
#include "combat/FireRaycastTarget.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

namespace gs {

void FireRaycastTarget::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("smokeEffectAnchor", smokeEffectAnchor);
    v.field("smokeEffectTemplate", smokeEffectTemplate);
    v.field("explodeEffectTemplate", explodeEffectTemplate);
    v.field("Hp", Hp);
    v.field("zhunxin", zhunxin);
    v.field("arrow", arrow);
    v.field("useScreenPos", useScreenPos);
}

void FireRaycastTarget::onStart() {
    updateColor(false);
}

void FireRaycastTarget::updateColor(bool noAlpha) {
    float alpha = noAlpha ? 1.0f : 0.5f;
    for (Image* marker : {zhunxin.get(), arrow.get()}) {
        if (!marker)
            continue;
        // Only the alpha is replaced, so the marker keeps its own tint.
        Color c = marker->color();
        c.a = alpha;
        marker->setColor(c);
    }
}

void FireRaycastTarget::onLateUpdate() {
    Camera* camera = Camera::main();
    if (!camera)
        return;
    Vec3 position = transform().position();
    if (useScreenPos) {
        Image* marker = zhunxin.get();
        if (!marker)
            return;
        Vec3 screen = camera->worldToScreenPoint(position);
        if (auto* rect = marker->gameObject().getComponent<RectTransform>())
            rect->setScreenPosition({screen.x, screen.y});
        // Scale falls with distance: 140 units from the camera gives 2, 560 gives 0.5.
        float scale = caculateDis / distance(camera->transform().position(), position);
        if (Time::time() < flashUntil)
            scale *= hitFlashScale;
        marker->transform().setLocalScale(Vec3::one() * scale);
    } else if (Image* pointer = arrow.get()) {
        // The arrow turns against the camera's viewing direction, not towards its position, so
        // arrows in different places stay parallel. Dropping the height keeps them upright.
        Vec3 back = -camera->transform().forward();
        back.y = 0;
        Transform& t = pointer->transform();
        t.lookAt(t.position() + back, Vec3::up());
    }
}

void FireRaycastTarget::hideUI() {
    for (Image* marker : {zhunxin.get(), arrow.get()})
        if (marker)
            marker->gameObject().setActive(false);
}

void FireRaycastTarget::onAttacked(float damage) {
    // Two bullets can reach the zone in one physics step, before its removal at the end of
    // the frame; it explodes and reports once.
    if (dead)
        return;
    Hp -= damage;
    // Exactly 0 counts as dead, so 100 hit points do not survive one hit of 100.
    if (Hp > 0) {
        flashUntil = Time::time() + hitFlashTime;
        return;
    }
    // Set before die, whose listeners could otherwise cause another hit to start a second death.
    dead = true;
    die();
}

void FireRaycastTarget::die() {
    World& world = service<World>();
    if (GameObject* anchor = smokeEffectAnchor.get(); anchor && smokeEffectTemplate) {
        Transform& at = anchor->transform();
        Quat local = smokeEffectTemplate.get()->transform().localRotation();
        // The template's own rotation is applied on top of the anchor's, and the smoke is parented
        // to the anchor so that it moves along with it. The explosion below gets no parent, as
        // this zone is about to go.
        world.instantiate(smokeEffectTemplate, at.position(), at.rotation() * local, &at);
    }
    if (explodeEffectTemplate) {
        Quat own = explodeEffectTemplate.get()->transform().localRotation();
        world.instantiate(explodeEffectTemplate, transform().position(), own);
        log::error("aaaa");
    }
    if (onDead.hasListeners())
        onDead.invoke(*this);
    world.destroy(gameObject());
}

}  // namespace gs
