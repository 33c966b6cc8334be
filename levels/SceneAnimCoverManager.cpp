/*
 * Changes scenes behind an animated cover. LoadScene() starts the closing animation, whose end
 * calls onFadeOutEnd(); that clears the dialogs and has fadeIn() request the load, and
 * onSceneLoaded() then starts uncover(). `sceneName` and `isAnimating` carry the request through
 * these steps.
 */
#include "levels/SceneAnimCoverManager.h"

#include "levels/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"
#include "platform/time/Time.h"
#include "ui/DialogController.h"

namespace gs {

void SceneAnimCoverManager::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("coverAnim", coverAnim);
}

void SceneAnimCoverManager::onCreate() {
    Instance = this;
    if (!coverAnim)
        coverAnim = gameObject().getComponent<Animator>();
    SceneManager::sceneLoaded().add(this, &SceneAnimCoverManager::onSceneLoaded);
}

void SceneAnimCoverManager::onDestroy() {
    SceneManager::sceneLoaded().remove(this, &SceneAnimCoverManager::onSceneLoaded);
    // Clears the shared reference only if it still points here, so a newer manager keeps its
    // place.
    if (Instance.get() == this)
        Instance = nullptr;
}

void SceneAnimCoverManager::LoadScene(const std::string& name) {
    if (isAnimating)
        return;
    isAnimating = true;
    log::info("scene cover: closing over the screen for {}", name);
    if (Animator* anim = coverAnim.get())
        anim->setTrigger("start");
    else
        log::error("scene cover '{}': no animator, {} is never loaded", gameObject().name(), name);
    sceneName = name;
}

void SceneAnimCoverManager::onFadeOutEnd() {
    // Tested first because calling an empty std::function throws. It is not reset, so it runs
    // again at the next transition.
    if (actionBeforeLoadScene)
        actionBeforeLoadScene();
    if (DialogController* dialogs = DialogController::instance.get())
        dialogs->closeAll();
    fadeIn();
}

void SceneAnimCoverManager::fadeIn() {
    Time::setTimeScale(1);
    if (auto loaded = LevelManager::loadLevelScene(sceneName)) {
        // Another level may stand in for a broken one; without its name here, onSceneLoaded would
        // find no match and the cover would stay closed.
        sceneName = *loaded;
        return;
    }
    // Nothing to go on with: the cover opens on the scene there is rather than hide it for good.
    startRoutine(*this, uncover());
}

void SceneAnimCoverManager::onSceneLoaded(const std::string& name) {
    if (name == sceneName)
        startRoutine(*this, uncover());
}

Routine SceneAnimCoverManager::uncover() {
    co_await nextFrame();
    if (Animator* anim = coverAnim.get())
        anim->setTrigger("end");
    isAnimating = false;
}

}  // namespace gs
