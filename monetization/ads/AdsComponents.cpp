#include "monetization/ads/AdsComponents.h"

#include "monetization/ads/BannerUIHelper.h"
#include "monetization/ads/ButtonShake.h"
#include "monetization/ads/HelpManager.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerAdsComponents() {
    ComponentRegistry::add<HelpManager>();
    ComponentRegistry::add<BannerUIHelper>();
    ComponentRegistry::add<ButtonShake>();
}

}  // namespace gs
