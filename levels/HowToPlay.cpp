/*
 * Shows and hides the help screen and can turn the tap that closes it into the level's first tap.
 * The show call notes whether a level is waiting beneath, and onTap reads that note to decide
 * whether to click a gate as well.
 */
#include "levels/HowToPlay.h"

#include "levels/TapToStart.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "services/PrefManager.h"

namespace gs {

void HowToPlay::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("screen", screen);
}

void HowToPlay::onCreate() {
    Instance = this;
    if (GameObject* s = screen.get())
        s->setActive(false);
}

void HowToPlay::onDestroy() {
    // Only the registered instance clears the pointer, so destroying an older one leaves its
    // successor reachable.
    if (Instance.get() == this)
        Instance = nullptr;
}

void HowToPlay::showIfNew() {
    HowToPlay* help = Instance.get();
    if (help && !help->showing() && !PrefManager::isHelpSeen())
        help->show(true);
}

void HowToPlay::show(bool starting) {
    startsLevel = starting;
    if (GameObject* s = screen.get())
        s->setActive(true);
}

bool HowToPlay::showing() const {
    const GameObject* s = screen.get();
    return s && s->activeSelf();
}

void HowToPlay::onTap() {
    if (!showing())
        return;
    screen->setActive(false);
    PrefManager::setHelpSeen();
    if (!startsLevel)
        return;
    startsLevel = false;
    // The first gate active in the hierarchy takes the tap; inactive ones are passed over.
    for (TapToStart* gate : service<World>().findAll<TapToStart>())
        if (gate->gameObject().activeInHierarchy()) {
            gate->onClick();
            break;
        }
}

}  // namespace gs
