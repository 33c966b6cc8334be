#include "ui/GameUiComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "ui/Hole.h"
#include "ui/HoleImage.h"

namespace gs {

void registerGameUiComponents() {
    ComponentRegistry::add<Hole>();
    ComponentRegistry::add<HoleImage>();
}

}  // namespace gs
