#include "levels/TapToStart.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/Button.h"

namespace gs {

void TapToStart::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("enemyDispatcher", enemyDispatcher);
}

void TapToStart::onCreate() {
    if (start) {
        onClick();
    } else if (Button* button = gameObject().getComponent<Button>()) {
        button->onClick.add(this, &TapToStart::onClick);
    } else {
        log::error("TapToStart '{}': no button on the gate, it cannot be tapped",
                   gameObject().name());
    }
    start = false;
}

void TapToStart::onClick() {
    if (EnemyDispatcher* dispatcher = enemyDispatcher.get())
        dispatcher->canStart = true;
    gameObject().setActive(false);
    if (start)
        return;
    start = true;
    // A refused reload leaves no fresh gate to clear the flag; left set, it would open the
    // gate of whatever scene came next without a tap.
    if (!SceneManager::reloadActiveScene())
        start = false;
}

}  // namespace gs
