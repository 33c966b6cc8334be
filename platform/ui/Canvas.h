#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/UiLayer.h"

#include <string>
#include <vector>

namespace gs {

class Graphic;
class Mask;

// One step of drawing a canvas: a graphic, or the end of a mask's contents (where the
// mask's stencil bit is taken out again).
struct UiDrawItem {
    enum class Kind { Graphic, EndMask };
    Kind kind = Kind::Graphic;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    // The canvas the graphic belongs to (its nearest canvas), which may be a nested one
    // drawing inside this layer.
    class Canvas* canvas = nullptr;
};

// The root of a screen-space UI tree. A root canvas covers the screen; a canvas nested in
// another draws inside it unless it overrides sorting, in which case it is a layer of its own
// with its own sorting layer and order. A canvas with a rendering camera sorts among the
// scene's sorted renderers (so effects can draw over it); without one it draws over the
// scene. Layout is in screen pixels, or in the units of a canvas scaler on the root canvas
// (`CanvasScaler`), which nested canvases share.
class Canvas : public Behaviour, public UiLayer {
    GS_COMPONENT(Canvas)
public:
    Canvas() = default;
    Canvas(const Canvas&) = default;

    void fields(FieldVisitor& v) override;

    // No canvas above it.
    bool isRootCanvas() const;
    Canvas* parentCanvas() const;
    // The canvas whose sorting this one uses: itself when it is a sorting root.
    Canvas* sortingCanvas();

    bool overrideSorting() const { return overrides; }
    void setOverrideSorting(bool on) { overrides = on; }
    // Nested canvases that do not override sorting report their layer's values.
    int sortingOrder() const override;
    void setSortingOrder(int order) { ownOrder = order; }
    std::string_view sortingLayerName() const override;
    void setSortingLayerName(std::string name) { ownLayer = std::move(name); }

    // The camera set for it, else the main camera when it follows that one.
    Camera* renderCamera() const;
    void setRenderCamera(Camera* c) { camera = c; }
    // Scene data cannot name a camera from another file (a marker canvas in an enemy
    // template); such canvases follow whichever camera is main, so they sort with dialogs.
    bool followMainCamera = false;
    float planeDistance = 100;

    bool isSortingLayerRoot() const override { return isRootCanvas() || overrides; }
    bool sortsWithScene() const override;
    float sortDistance() const override { return planeDistance; }

    // The screen every root canvas covers, in pixels.
    static Vec2 screenSize();
    // Pixels a layout unit: the root canvas's scaler's, 1 without one.
    float scaleFactor() const;

    // This layer's draws in order: depth first through the hierarchy, parents before
    // children; nested canvases that sort on their own are left to their own list.
    // Only for sorting roots (others are empty).
    const std::vector<UiDrawItem>& drawList();

private:
    const Canvas* layerCanvas() const;
    void collect(GameObject& object, std::vector<UiDrawItem>& out, Canvas* nearest);

    bool overrides = false;
    int ownOrder = 0;
    std::string ownLayer = "Default";
    Ref<Camera> camera;
    std::vector<UiDrawItem> draws;
};

}  // namespace gs
