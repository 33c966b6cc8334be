/*
 * Makes the level classes known to ComponentRegistry so that scene and template data can create
 * them by name. One call does it all: add() enters a component type, and addMethod() ties a string
 * to a member function so that a button or an animation in the data can call it. The registry
 * holds the result; nothing is kept here.
 */
#include "levels/LevelComponents.h"

#include "levels/AirController.h"
#include "levels/BaseController.h"
#include "levels/DialogFail.h"
#include "levels/DialogPause.h"
#include "levels/DialogWin.h"
#include "levels/DontDestroy.h"
#include "levels/HowToPlay.h"
#include "levels/LandController.h"
#include "levels/LandTarget.h"
#include "levels/LevelHud.h"
#include "levels/LevelNumberText.h"
#include "levels/LevelResultPanel.h"
#include "levels/LoadingController.h"
#include "levels/NextBtn.h"
#include "levels/ReplayBtn.h"
#include "levels/SceneAnimCoverManager.h"
#include "levels/Soldier.h"
#include "levels/Splash.h"
#include "levels/SteeringSlider.h"
#include "levels/TapToStart.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerLevelComponents() {
    ComponentRegistry::add<BaseController>();
    ComponentRegistry::add<DontDestroy>();
    ComponentRegistry::add<AirController>();
    ComponentRegistry::add<TapToStart>();
    // LandController derives from BaseController, yet it has its own entry: registering the base
    // does not make a subclass nameable.
    ComponentRegistry::add<LandController>();
    ComponentRegistry::add<LandTarget>();
    ComponentRegistry::add<Soldier>();
    ComponentRegistry::add<Splash>();
    ComponentRegistry::add<LoadingController>();
    ComponentRegistry::add<SceneAnimCoverManager>();
    // The cover's animation calls it once the screen is hidden.
    ComponentRegistry::addMethod<SceneAnimCoverManager>("onFadeOutEnd",
                                                        &SceneAnimCoverManager::onFadeOutEnd);
    ComponentRegistry::add<LevelResultPanel>();
    ComponentRegistry::add<HowToPlay>();
    ComponentRegistry::addMethod<HowToPlay>("onTap", &HowToPlay::onTap);
    // No method is registered for NextBtn because its onStart adds onClick to the Button on the
    // same object in code.
    ComponentRegistry::add<NextBtn>();
    ComponentRegistry::add<ReplayBtn>();
    ComponentRegistry::add<DialogWin>();
    ComponentRegistry::add<DialogFail>();
    ComponentRegistry::add<DialogPause>();
    // The string, not the C++ name, is what data refers to, so changing it breaks each binding
    // that uses the old one.
    ComponentRegistry::addMethod<DialogPause>("onResume", &DialogPause::onResume);
    ComponentRegistry::addMethod<DialogPause>("onHelp", &DialogPause::onHelp);
    ComponentRegistry::addMethod<DialogPause>("onQuit", &DialogPause::onQuit);
    ComponentRegistry::addMethod<BaseController>("pause", &BaseController::pause);
    ComponentRegistry::add<SteeringSlider>();
    // The next and retry buttons of the two dialogs bind to them by name.
    ComponentRegistry::addMethod<DialogWin>("onNext", &DialogWin::onNext);
    ComponentRegistry::addMethod<DialogFail>("onReplay", &DialogFail::onReplay);
    ComponentRegistry::add<LevelNumberText>();
    ComponentRegistry::add<LevelHud>();
}

}  // namespace gs
