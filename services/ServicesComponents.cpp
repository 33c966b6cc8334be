/*
 * Registers four behaviour types by class; a new service component has to be added here too before
 * scene or template data can name it.
 */
#include "services/ServicesComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "services/LocalizationImage.h"
#include "services/LocalizationText.h"
#include "services/NetManager.h"
#include "services/SoundManager.h"

namespace gs {

void registerServicesComponents() {
    ComponentRegistry::add<SoundManager>();
    ComponentRegistry::add<LocalizationText>();
    ComponentRegistry::add<LocalizationImage>();
    ComponentRegistry::add<NetManager>();
}

}  // namespace gs
