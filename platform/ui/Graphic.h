#pragma once

#include "platform/core/Behaviour.h"
#include "platform/render/ColorTarget.h"
#include "platform/render/Rect.h"
#include "platform/ui/StencilState.h"
#include "platform/ui/UiMesh.h"

namespace gs {

class RectTransform;
class Texture;

// Something the UI draws: it builds its geometry as a vertex list in its own space (pixels
// from the pivot), then the mesh effects on its object rewrite that list in component order.
// The geometry is rebuilt only when something marked it dirty or its rectangle changed.
// A graphic with `raycastTarget` receives pointer hits inside its rectangle.
class Graphic : public Behaviour, public ColorTarget {
public:
    ~Graphic() override = default;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onEnable() override { setVerticesDirty(); }

    Color color() const override { return tint; }
    void setColor(Color c) override;

    bool raycastTarget = true;
    // Whether enclosing masks clip it.
    bool maskable = true;

    RectTransform* rectTransform() const;

    // The geometry after the mesh effects, rebuilt if needed.
    const UiMesh& mesh();
    void setVerticesDirty() { dirty = true; }
    // How many times the geometry was built, for tests of the caching.
    int rebuildCount() const { return rebuilds; }

    virtual const Texture* mainTexture() const { return nullptr; }

    // Masks around this graphic up to the canvas that owns its sorting.
    int stencilDepth() const;
    // The stencil use of this graphic's draw: writing its mask's bit when its object carries
    // a mask, tested against the enclosing masks otherwise.
    virtual StencilState stencilForRendering() const;

    // Whether a pointer at the screen point hits this graphic: inside its rectangle and let
    // through by every raycast filter on its object and above it, up to the nearest canvas
    // that sorts on its own.
    virtual bool raycast(Vec2 screenPoint) const;

protected:
    Graphic() = default;
    Graphic(const Graphic& o);

    // Fills the geometry; the base draws the rectangle in the graphic's colour.
    virtual void populateMesh(UiMesh& out);
    // Something besides the rectangle that the geometry depends on (a text's pixels a unit);
    // a change rebuilds it.
    virtual float meshScale() const { return 1; }
    // The rectangle the geometry is being built for, in the graphic's own space.
    Rect meshRect() const { return builtRect; }
    // A vertex in the graphic's colour.
    UiVertex vertex(Vec2 position, Vec2 uv) const;

private:
    Color tint = Color::white();
    UiMesh built;
    Rect builtRect;
    float builtScale = 1;
    bool dirty = true;
    int rebuilds = 0;
};

}  // namespace gs
