/*
 * Makes the UI component types known to the component registry, along with the one method of
 * theirs that is registered for calls by name.
 */
#include "platform/ui/UiComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

namespace gs {

void registerUiComponents() {
    ComponentRegistry::add<RectTransform>();
    ComponentRegistry::add<Canvas>();
    ComponentRegistry::add<CanvasScaler>();
    ComponentRegistry::add<GraphicRaycaster>();
    ComponentRegistry::add<Image>();
    ComponentRegistry::add<Text>();
    ComponentRegistry::add<Button>();
    ComponentRegistry::add<Mask>();
    ComponentRegistry::add<Shadow>();
    ComponentRegistry::add<EventTrigger>();
    // A MethodCall in data names its method as "TypeName.method" and finds it through the
    // registry, so a method not added here cannot be bound by adding its type alone.
    ComponentRegistry::addMethod<Button>("press", &Button::press);
}

}  // namespace gs
