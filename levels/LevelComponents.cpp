#include "levels/LevelComponents.h"

#include "levels/AirController.h"
#include "levels/BaseController.h"
#include "levels/DontDestroy.h"
#include "levels/LandController.h"
#include "levels/LandTarget.h"
#include "levels/Soldier.h"
#include "levels/TapToStart.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerLevelComponents() {
    ComponentRegistry::add<BaseController>();
    ComponentRegistry::add<DontDestroy>();
    ComponentRegistry::add<AirController>();
    ComponentRegistry::add<TapToStart>();
    ComponentRegistry::add<LandController>();
    ComponentRegistry::add<LandTarget>();
    ComponentRegistry::add<Soldier>();
}

}  // namespace gs
