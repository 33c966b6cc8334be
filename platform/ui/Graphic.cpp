/*
 * Builds and caches a graphic's geometry, and derives its stencil use and pointer hits from the
 * objects above it. A draw asks for mesh, which returns the cached list unless the dirty flag, the
 * rectangle or the scale calls for a rebuild through populateMesh and then the mesh effects.
 * Stencil state and raycasts are worked out afresh on each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Mask.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/RaycastFilter.h"
#include "platform/ui/RectTransform.h"

namespace gs {

// Leaves out the cached geometry and its bookkeeping, so a copy starts dirty and builds its own
// mesh.
Graphic::Graphic(const Graphic& o)
    : Behaviour(o),
      ColorTarget(o),
      raycastTarget(o.raycastTarget),
      maskable(o.maskable),
      tint(o.tint) {}

void Graphic::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("color", tint);
    v.field("raycastTarget", raycastTarget);
    v.field("maskable", maskable);
}

void Graphic::onCreate() {
    if (!rectTransform())
        gameObject().addComponent<RectTransform>();
}

void Graphic::setColor(Color c) {
    // The colour is baked into the vertices, so a real change costs a rebuild; setting the same
    // colour again keeps the cache.
    if (c == tint)
        return;
    tint = c;
    setVerticesDirty();
}

RectTransform* Graphic::rectTransform() const {
    return gameObject().getComponent<RectTransform>();
}

const UiMesh& Graphic::mesh() {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    const float k = meshScale();
    if (!dirty && r == builtRect && k == builtScale)
        return built;
    built.clear();
    // Must be set before populateMesh, which reads the rectangle from here, directly or through
    // meshRect.
    builtRect = r;
    builtScale = k;
    populateMesh(built);
    // Each effect works on what the one before it left. The cache test above does not look at
    // effects, so a change in one shows only once the graphic is marked dirty.
    for (size_t i = 0; i < gameObject().componentCount(); ++i) {
        Component& c = gameObject().component(i);
        if (c.isRemoved())
            continue;
        if (auto* effect = componentCast<MeshEffect>(&c); effect && effect->isActiveAndEnabled())
            effect->modifyMesh(built);
    }
    dirty = false;
    ++rebuilds;
    return built;
}

UiVertex Graphic::vertex(Vec2 position, Vec2 uv) const {
    return {{position.x, position.y, 0}, Color32::from(tint), uv};
}

void Graphic::populateMesh(UiMesh& out) {
    Rect r = builtRect;
    out.addQuad(vertex(r.min(), {0, 0}), vertex({r.x, r.y + r.height}, {0, 1}),
                vertex(r.max(), {1, 1}), vertex({r.x + r.width, r.y}, {1, 0}));
}

int Graphic::stencilDepth() const {
    return maskable ? Mask::enclosingMasks(gameObject()) : 0;
}

StencilState Graphic::stencilForRendering() const {
    const int depth = stencilDepth();
    // Each mask level owns one bit. At depth 2 this is 3 (bits 0 and 1); a mask there has bit 4,
    // tests for 3 and writes 7, so its bit lands only where both outer masks are already set.
    const int below = (1 << depth) - 1;  // the bits of the enclosing masks
    StencilState s;
    if (auto* m = gameObject().getComponent<Mask>(); m && m->isActiveAndEnabled()) {
        const int bit = 1 << depth;
        s.enabled = true;
        s.reference = bit | below;
        s.readMask = below;
        s.writeMask = bit | below;
        s.op = StencilState::Op::Replace;
        s.compare = depth == 0 ? StencilState::Compare::Always : StencilState::Compare::Equal;
        // With the mask graphic hidden, the stencil is still written and only the colour is held
        // back.
        s.writeColor = m->showMaskGraphic;
        return s;
    }
    if (depth == 0)
        return s;
    s.enabled = true;
    s.reference = below;
    s.readMask = below;
    // Contents test the mask bits without changing them, so later siblings find them intact.
    s.writeMask = 0;
    s.op = StencilState::Op::Keep;
    s.compare = StencilState::Compare::Equal;
    return s;
}

bool Graphic::raycast(Vec2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt || !rt->containsScreenPoint(screenPoint))
        return false;
    for (const GameObject* o = &gameObject(); o; o = o->parentObject()) {
        bool stop = false;
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->component(i);
            if (c.isRemoved())
                continue;
            auto* b = componentCast<Behaviour>(&c);
            if (!b || !b->isActiveAndEnabled())
                continue;
            if (auto* f = componentCast<RaycastFilter>(&c);
                f && !f->isRaycastLocationValid(screenPoint))
                return false;
            // Only noted here and acted on after the loop, so filters that follow the canvas on
            // the same object still have their say. A nested canvas that does not override sorting
            // lets the walk go on to the filters above it.
            if (auto* cv = componentCast<Canvas>(&c); cv && cv->overrideSorting())
                stop = true;
        }
        if (stop)
            break;
    }
    return true;
}

}  // namespace gs
