/*
 * Hooks the object's button, when it has one, to a reload of the active scene.
 */
#include "levels/ReplayBtn.h"

#include "platform/core/GameObject.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/Button.h"

namespace gs {

void ReplayBtn::onStart() {
    if (Button* button = gameObject().getComponent<Button>())
        button->onClick.add(this, &ReplayBtn::onClick);
}

void ReplayBtn::onClick() {
    SceneManager::reloadActiveScene();
}

}  // namespace gs
