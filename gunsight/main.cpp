// The game's entry point: the one place that knows both the engine and the game. It tells the
// host which component types scene files may name and sets up what every run needs.

#include "combat/CombatComponents.h"
#include "enemies/EnemyComponents.h"
#include "levels/Autopilot.h"
#include "levels/LevelComponents.h"
#include "monetization/MonetizationComponents.h"
#include "monetization/ads/AdsComponents.h"
#include "monetization/ads/TestAdsController.h"
#include "platform/app/Host.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiComponents.h"
#include "services/ServicesComponents.h"
#include "ui/GameUiComponents.h"

#include <memory>
#include <optional>

int main(int argc, char** argv) {
    gs::GameSetup game;
    game.registerComponents = [] {
        gs::registerUiComponents();
        gs::registerGameUiComponents();
        gs::registerServicesComponents();
        gs::registerMonetizationComponents();
        gs::registerAdsComponents();
        gs::registerCombatComponents();
        gs::registerEnemyComponents();
        gs::registerLevelComponents();
    };
    // A headless run is a simulation: its test ads close by themselves, on time. A replay
    // plays the window game it recorded, whose ads waited for their close button.
    game.start = [](gs::Engine&, const gs::HostOptions& options) {
        if (options.ads == "test")
            gs::TestAdsController::bindToGame(options.mode != "play" && !options.replayPath);
        else
            gs::AdsControllerBase::bind({});
    };
    // `--autopilot` plays through the same pointer events a finger gives, before each frame.
    // The hook owns it: the page's loop runs on after main has returned.
    game.beforeFrame = [autopilot = std::make_shared<std::optional<gs::Autopilot>>()](
                           gs::Engine&, const gs::HostOptions& options) {
        if (!options.autopilot)
            return;
        if (!*autopilot)
            autopilot->emplace(gs::Autopilot::styleNamed(options.autopilotStyle)
                                   .value_or(gs::Autopilot::Style::plain));
        (*autopilot)->beforeFrame();
    };
    game.makeRenderer = []() -> std::unique_ptr<gs::FrameRenderer> {
        return gs::GlRenderer::create();
    };
    return gs::runHost(argc, argv, game);
}
