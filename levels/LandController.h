#pragma once

#include "levels/BaseController.h"
#include "levels/LandTarget.h"
#include "platform/core/Ref.h"

#include <vector>

namespace gs {

// Runs a ground-attack level: collects the scene's ground targets when created, and declares
// the level won when the last of them is destroyed or `winTime` has passed since its first
// frame, whichever comes first; the win dialog opens three seconds after that. The level is
// lost only if the aircraft goes down. The level's difficulty row says how many of the
// scene's targets stand at most; the others are put away before the count.
class LandController : public BaseController {
    GS_COMPONENT(LandController)
public:
    static constexpr float winDialogDelay = 3;

    LandController() { enableMusic = true; }
    LandController(const LandController&) = default;

    float winTime = 10;
    // Targets still standing; filled when the controller is created.
    std::vector<Ref<LandTarget>> allTarget;
    bool hasWin = false;
    // How many targets stood when the level began, and how many have fallen: soldiers apart.
    int groundTargets = 0;
    int targetsDown = 0;
    int soldiersDown = 0;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onStart() override;

    void onTargetDead(LandTarget& landTarget);
    void onWin();

    // Deactivates all but the first `most` of `targets` (at least one stays).
    static void standAtMost(const std::vector<LandTarget*>& targets, int most);

protected:
    bool isLevel() const override { return true; }
};

}  // namespace gs
