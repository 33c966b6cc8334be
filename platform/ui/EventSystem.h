#pragma once

#include "platform/core/Input.h"
#include "platform/engine/Engine.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerEvents.h"

#include <string_view>
#include <vector>

namespace gs {

// Routes this frame's pointer events to the UI in the input phase. Each event goes to the
// topmost raycast target under the pointer: the highest sorting layer, then the highest
// sorting order, then the graphic drawn last. Down goes to the nearest down handler at or
// above the target; drags go to the drag handler found at the down for the whole press, even
// once the pointer has left it; up goes to the object that took the down; a click follows
// when the up lands on the click handler the down found. Scripted clicks (`click PATH`) go
// to the click handler at or above the named object.
//
// It joins the engine's frame and becomes the run's event system when made, and leaves both
// when destroyed; the host makes one with the engine.
class EventSystem final : public FrameSystem {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    void input() override;

    void process(const PointerEvent& e);
    // Clicks the UI object at a path of names from a scene root; false (and a warning)
    // when there is no such active object or nothing on it takes clicks.
    bool click(std::string_view path);

    // The raycast targets under a screen point, topmost first.
    std::vector<RaycastResult> raycastAll(Vec2 screenPoint) const;
    // The object that took the current press's pointer-down, if a press is going on.
    GameObject* pressedObject() const { return press.active ? press.pressed.get() : nullptr; }

private:
    struct Press {
        bool active = false;
        Vec2 pressPosition, lastPosition;
        Ref<GameObject> pressed;       // takes the up
        Ref<GameObject> clickHandler;  // found at the down
        Ref<GameObject> dragHandler;
    };

    GameObject* topmost(Vec2 screenPoint) const;
    PointerEventData eventData(Vec2 position, GameObject* hovered) const;
    void down(Vec2 position);
    void drag(Vec2 position);
    void up(Vec2 position);

    FrameSystemToken joined;
    ServiceToken offered;
    Press press;
};

}  // namespace gs
