#include "services/ServicesComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "services/SoundManager.h"

namespace gs {

void registerServicesComponents() {
    ComponentRegistry::add<SoundManager>();
}

}  // namespace gs
