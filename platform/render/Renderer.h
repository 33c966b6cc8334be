#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <string>

namespace gs {

// Base of everything drawn in the 3D scene. Sorted renderers (blended: sprites, particles,
// trails, transparent meshes) draw after the opaque ones, by sorting layer, then sorting
// order, then far to near; the UI's camera canvases sort among them the same way.
class Renderer : public Behaviour {
public:
    enum class Pass { Opaque, Sorted };

    ~Renderer() override = default;

    void fields(FieldVisitor& v) override;

    const std::string& sortingLayerName() const { return layerName; }
    void setSortingLayerName(std::string name) { layerName = std::move(name); }
    int sortingOrder() const { return order; }
    void setSortingOrder(int o) { order = o; }

    virtual Pass pass() const { return Pass::Sorted; }
    // Whether there is anything to draw this frame (a sprite, a mesh, live particles…).
    virtual bool hasContent() const { return true; }

protected:
    Renderer() = default;
    Renderer(const Renderer&) = default;

private:
    std::string layerName = "Default";
    int order = 0;
};

}  // namespace gs
