/*
 * Gives a scene's controller its shared start-up and its pause and win rules. Creation makes the
 * persistent root object and sets the music; start applies the steering settings and, in a level,
 * listens for hits on the aircraft. After that the back key, focus loss and going to the
 * background all lead to GamePause::open, which decides whether the panel may appear. The two
 * per-frame methods work as a pair: the late update stores whether a dialog is up, and the next
 * update reads it.
 */
#include "levels/BaseController.h"

#include "combat/PlayerPlane.h"
#include "levels/GamePause.h"
#include "levels/HowToPlay.h"
#include "levels/PlayerSteering.h"
#include "platform/core/Context.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "services/PrefManager.h"
#include "services/SoundManager.h"
#include "ui/DialogController.h"

namespace gs {

void BaseController::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("DontDestroy", DontDestroy);
    v.field("enableMusic", enableMusic);
}

void BaseController::onCreate() {
    GameObject* root = dontDestroyInstance.get();
    // The reference is static, so a later scene's controller finds the root already made and skips
    // this. A root that has been destroyed is made again from this scene's template.
    if (!root || root->isDestroyed()) {
        if (GameObject* prototype = DontDestroy.get()) {
            const Transform& pose = prototype->transform();
            dontDestroyInstance = service<World>().instantiate(DontDestroy, pose.localPosition(),
                                                               pose.localRotation());
        } else {
            log::error("controller '{}': no DontDestroy template, no persistent root object made",
                       gameObject().name());
        }
    }
    if (enableMusic)
        SoundManager::Instance().playBg();
    else
        SoundManager::Instance().stopBg();
}

void BaseController::onStart() {
    PlayerSteering::applyToScene();
    if (isLevel()) {
        for (PlayerPlane* plane : service<World>().findAll<PlayerPlane>())
            plane->onHpUpdate.add(this, &BaseController::onPlayerHit);
        // A newcomer's first level opens with how to play it.
        if (PrefManager::getCurrentLevel() == 0)
            HowToPlay::showIfNew();
    }
}

void BaseController::onPlayerHit(float) {
    if (PrefManager::isVibrateEnable())
        Haptics::vibrate(hitBuzzStrength, hitBuzzSeconds);
}

void BaseController::onUpdate() {
    if (isLevel() && Input::backKeyDown() && !dialogAtLastFrame)
        GamePause::open("back");
}

void BaseController::onLateUpdate() {
    DialogController* dialogs = DialogController::instance.get();
    dialogAtLastFrame = dialogs && dialogs->IsDialogShowing();
}

void BaseController::onApplicationPause(bool paused) {
    if (isLevel() && paused)
        GamePause::open("background");
}

// Leaving the game can raise both this and the pause callback; once the panel shows,
// GamePause::open refuses the second request.
void BaseController::onApplicationFocus(bool focused) {
    if (isLevel() && !focused)
        GamePause::open("focus");
}

void BaseController::pause() {
    if (isLevel())
        GamePause::open("button");
}

std::string BaseController::progressionName(int levelNumber) {
    // Widened before the addition so that the largest int cannot overflow; a stored 4 gives
    // "Level5".
    return "Level" + std::to_string(static_cast<long long>(levelNumber) + 1);
}

// Checks each aircraft before marking the first, so a refusal leaves every levelWon as it was.
// With no aircraft in the scene the claim succeeds.
bool BaseController::claimWin() {
    const auto planes = service<World>().findAll<PlayerPlane>();
    for (PlayerPlane* plane : planes)
        if (plane->isDead) {
            log::info("win dialog withheld: the player's aircraft went down first");
            return false;
        }
    for (PlayerPlane* plane : planes)
        plane->levelWon = true;
    return true;
}

void BaseController::reportLevelStart() {
    service<Device>().analytics().progression(ProgressionStatus::Start,
                                              progressionName(PrefManager::getCurrentLevel()));
}

}  // namespace gs
