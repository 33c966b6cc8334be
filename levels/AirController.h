#pragma once

#include "combat/PlayerPlane.h"
#include "enemies/EnemyDispatcher.h"
#include "levels/BaseController.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace gs {

// Runs an air-combat level: the dispatcher's completion opens the win dialog three seconds
// later, the aircraft's hit points fill the health bar, and the level start goes to analytics.
class AirController : public BaseController {
    GS_COMPONENT(AirController)
public:
    static constexpr float winDialogDelay = 3;

    AirController() { enableMusic = true; }
    AirController(const AirController&) = default;

    Ref<EnemyDispatcher> enemyDispatcher;
    Ref<PlayerPlane> playerPlane;
    // The health bar: a filled image, full at 1.
    Ref<Image> playerHP;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onStart() override;

    void onHpUpdate(float percent);
    void onComplete();

protected:
    bool isLevel() const override { return true; }

private:
    void showWin();
};

}  // namespace gs
