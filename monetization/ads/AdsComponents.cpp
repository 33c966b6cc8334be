/*
 * Adds the help manager, the banner helper and the button components of the ads folder to the
 * component registry in one call. registerMonetizationComponents does not include them, so neither
 * call replaces the other.
 */
#include "monetization/ads/AdsComponents.h"

#include "monetization/ads/BannerUIHelper.h"
#include "monetization/ads/ButtonIAP.h"
#include "monetization/ads/ButtonShake.h"
#include "monetization/ads/ButtonSkipLevel.h"
#include "monetization/ads/ButtonVideo.h"
#include "monetization/ads/HelpManager.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerAdsComponents() {
    ComponentRegistry::add<HelpManager>();
    ComponentRegistry::add<BannerUIHelper>();
    ComponentRegistry::add<ButtonShake>();
    ComponentRegistry::add<ButtonVideo>();
    ComponentRegistry::add<ButtonSkipLevel>();
    ComponentRegistry::add<ButtonIAP>();
}

}  // namespace gs
