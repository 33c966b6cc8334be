#include "levels/NextBtn.h"

#include "levels/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace gs {

void NextBtn::onStart() {
    if (Button* button = gameObject().getComponent<Button>())
        button->onClick.add(this, &NextBtn::onClick);
}

void NextBtn::onClick() {
    // The level rises before the request, so a second quick click still counts even though
    // the cover drops its load.
    LevelManager::onLevelComplete();
    LevelManager::play(true);
}

}  // namespace gs
