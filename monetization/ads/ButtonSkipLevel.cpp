#include "monetization/ads/ButtonSkipLevel.h"

#include "levels/LevelManager.h"
#include "monetization/ads/AdsManager.h"
#include "services/PrefManager.h"

namespace gs {

void ButtonSkipLevel::onRewarded() {
    PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
    // As a level end does: what the videos and the interstitial used up is asked for again,
    // and the banner comes with the level that allows it.
    AdsManager::Instance().check();
    LevelManager::play(true);
}

}  // namespace gs
