#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>

namespace gs {

// The common base of every scene's controller. The first controller of the run makes the
// persistent root object from its template; every controller switches the background music
// on or off for its scene. Subclasses extend the creation step and run this one first.
class BaseController : public Behaviour {
    GS_COMPONENT(BaseController)
public:
    BaseController() = default;
    BaseController(const BaseController&) = default;

    // The persistent root object once made; one per process.
    static inline Ref<GameObject> dontDestroyInstance;

    // Template of the persistent root object; it carries a DontDestroy behaviour.
    Template DontDestroy;
    bool enableMusic = true;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    // Puts the player's steering settings on the scene's aircraft, which is enabled by then.
    void onStart() override;
    // In a level: the back key with no dialog open, and losing focus or going to the
    // background, open the pause panel.
    void onUpdate() override;
    void onLateUpdate() override;
    void onApplicationPause(bool paused) override;
    void onApplicationFocus(bool focused) override;
    // The HUD's pause button.
    void pause();
    // Every hit the player's aircraft takes buzzes the device, when vibration is on.
    void onPlayerHit(float remaining);
    static constexpr float hitBuzzStrength = 0.6f;
    static constexpr double hitBuzzSeconds = 0.2;

    // "Level1" for the first level: what analytics and dialogs show for the stored number.
    static std::string progressionName(int levelNumber);

protected:
    // The level start as analytics counts it, for the stored level number.
    static void reportLevelStart();
    // A level ends once. Asked as the win dialog is due: false when the player's aircraft went
    // down first (its fail dialog is on the way); otherwise the level is won for good, and
    // nothing still in the air can bring the aircraft down behind the win dialog.
    static bool claimWin();
    // Whether this scene is a level the player can pause.
    virtual bool isLevel() const { return false; }

private:
    // Whether a dialog was up when the last frame ended: the back key that closes one in
    // this frame is that dialog's, not a request to pause.
    bool dialogAtLastFrame = false;
};

}  // namespace gs
