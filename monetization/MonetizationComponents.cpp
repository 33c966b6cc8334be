/*
 * Registers the analytics and local notification components; the ad components have their own
 * function, registerAdsComponents.
 */
#include "monetization/MonetizationComponents.h"

#include "monetization/AnalyticsImp.h"
#include "monetization/LocalNotificationManager.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerMonetizationComponents() {
    ComponentRegistry::add<AnalyticsImp>();
    ComponentRegistry::add<LocalNotificationManager>();
}

}  // namespace gs
