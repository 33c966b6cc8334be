/*
 * Rejects pointer hits inside its object's rectangle; without a RectTransform every hit is
 * accepted.
 */
#include "ui/Hole.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace gs {

bool Hole::isRaycastLocationValid(Vec2 screenPoint) const {
    auto* rt = gameObject().getComponent<RectTransform>();
    return !(rt && rt->containsScreenPoint(screenPoint));
}

}  // namespace gs
