/*
 * Resolves which canvas, camera and scale apply to a piece of UI, and flattens an object tree into
 * a draw list. Sorting order, layer name and scene sorting come from the nearest canvas, from this
 * one upward, that is a sorting layer root. Such a canvas collects its own list, and canvases
 * nested in it that are not layer roots add their graphics to that list.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"

namespace gs {

void Canvas::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("overrideSorting", overrides);
    v.field("sortingOrder", ownOrder);
    v.field("sortingLayerName", ownLayer);
    v.field("renderCamera", camera);
    v.field("followMainCamera", followMainCamera);
    v.field("planeDistance", planeDistance);
}

Canvas* Canvas::parentCanvas() const {
    GameObject* p = gameObject().parentObject();
    return p ? p->getComponentInParent<Canvas>() : nullptr;
}

bool Canvas::isRootCanvas() const {
    return parentCanvas() == nullptr;
}

Canvas* Canvas::sortingCanvas() {
    return const_cast<Canvas*>(layerCanvas());
}

const Canvas* Canvas::layerCanvas() const {
    const Canvas* c = this;
    // Relies on a canvas without a parent canvas counting as a sorting layer root; otherwise c
    // would become null here.
    while (!c->isSortingLayerRoot())
        c = c->parentCanvas();
    return c;
}

int Canvas::sortingOrder() const {
    return layerCanvas()->ownOrder;
}

std::string_view Canvas::sortingLayerName() const {
    return layerCanvas()->ownLayer;
}

Camera* Canvas::renderCamera() const {
    if (Camera* c = camera.get())
        return c;
    return followMainCamera ? Camera::main() : nullptr;
}

bool Canvas::sortsWithScene() const {
    return layerCanvas()->renderCamera() != nullptr;
}

Vec2 Canvas::screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Only a scaler on the outermost canvas counts, and without an enabled one the factor is 1. An
// empty safe area falls back to the whole screen.
float Canvas::scaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* above = root->parentCanvas())
        root = above;
    const auto* scaler = root->gameObject().getComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled())
        return 1;
    const Rect safe = Screen::safeArea();
    return scaler->scaleFor(safe.width > 0 && safe.height > 0 ? safe.size() : screenSize());
}

// The reference is to a member rebuilt on each call, so the next call changes a list still being
// held.
const std::vector<UiDrawItem>& Canvas::drawList() {
    draws.clear();
    if (isSortingLayerRoot() && isActiveAndEnabled())
        collect(gameObject(), draws, this);
    return draws;
}

void Canvas::collect(GameObject& object, std::vector<UiDrawItem>& out, Canvas* nearest) {
    if (!object.activeSelf())
        return;
    // One pass over the components: this walk runs for every raycast and every draw.
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        if (c.isRemoved())
            continue;
        if (!canvas)
            canvas = componentCast<Canvas>(&c);
        if (!graphic)
            graphic = componentCast<Graphic>(&c);
        if (!mask)
            mask = componentCast<Mask>(&c);
    }
    // The walk starts at this canvas's own object, and without the second test it would stop
    // there, this being a layer root itself.
    if (canvas && canvas != this) {
        // A switched-off canvas hides everything below it.
        if (!canvas->enabled() || canvas->isSortingLayerRoot())
            return;
        nearest = canvas;
    }
    const bool drawn = graphic && graphic->isActiveAndEnabled();
    if (drawn)
        out.push_back({UiDrawItem::Kind::Graphic, graphic, nullptr, nearest});
    // A mask works only through a drawn graphic. A masked panel with child graphics A and B yields
    // panel, A, B, EndMask, so the mask spans exactly its subtree.
    const bool masking = drawn && mask && mask->isActiveAndEnabled();
    for (size_t i = 0; i < object.childCount(); ++i)
        collect(object.child(i), out, nearest);
    if (masking)
        out.push_back({UiDrawItem::Kind::EndMask, graphic, mask, nearest});
}

}  // namespace gs
