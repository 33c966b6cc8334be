#include "monetization/ads/AdsComponents.h"

#include "monetization/ads/HelpManager.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerAdsComponents() {
    ComponentRegistry::add<HelpManager>();
}

}  // namespace gs
