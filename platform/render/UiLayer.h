#pragma once

#include <string_view>

namespace gs {

// A layer of screen-space UI as the draw order sees it; the UI's canvases implement it. Only
// canvases that sort on their own (root canvases and nested ones that override sorting) are
// layers; the others draw inside the layer above them.
class UiLayer {
public:
    virtual ~UiLayer() = default;
    virtual bool isSortingLayerRoot() const = 0;
    virtual std::string_view sortingLayerName() const = 0;
    virtual int sortingOrder() const = 0;
    // A layer with a rendering camera sorts among the scene's sorted renderers at this
    // distance from the camera; one without draws over the whole scene.
    virtual bool sortsWithScene() const = 0;
    virtual float sortDistance() const = 0;
};

}  // namespace gs
