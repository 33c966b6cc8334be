/*
 * Moves the saved level on by one before starting play, so 7 becomes 8.
 */
#include "monetization/ads/ButtonSkipLevel.h"

#include "levels/LevelManager.h"
#include "services/PrefManager.h"

namespace gs {

void ButtonSkipLevel::onRewarded() {
    PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
    LevelManager::play(true);
}

}  // namespace gs
