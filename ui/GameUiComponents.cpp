#include "ui/GameUiComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "ui/Dialog.h"
#include "ui/DialogController.h"
#include "ui/Hole.h"
#include "ui/HoleImage.h"

namespace gs {

void registerGameUiComponents() {
    ComponentRegistry::add<Hole>();
    ComponentRegistry::add<HoleImage>();
    ComponentRegistry::add<Dialog>();
    ComponentRegistry::add<DialogController>();
    // Close buttons in the dialog templates bind to it by name.
    ComponentRegistry::addMethod<Dialog>("Close", &Dialog::Close);
}

}  // namespace gs
