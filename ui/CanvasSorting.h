#pragma once

#include "platform/core/Ref.h"

#include <optional>
#include <string>

namespace gs {

class Canvas;
class Component;

// Where an object drawn relative to a UI canvas sorts: the canvas's sorting layer, and its
// sorting order moved by an offset.
struct CanvasSorting {
    std::string layerName;
    int order = 0;
};

// The sorting `order` steps above `baseCanvas`. Without a canvas there is nothing to sort
// against: the adapter says so in the log and leaves its object's sorting alone.
std::optional<CanvasSorting> sortingAbove(const Ref<Canvas>& baseCanvas, int order,
                                          const Component& adapter);

}  // namespace gs
