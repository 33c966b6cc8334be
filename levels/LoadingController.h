#pragma once

#include "levels/BaseController.h"

namespace gs {

// The loading scene's controller: notes a first launch or an upgrade, and once its start-up
// tasks are done (today one timer of a second) brings up the texts and opens the current
// level without the cover.
class LoadingController final : public BaseController {
    GS_COMPONENT(LoadingController)
public:
    static constexpr int targetFrameRate = 60;
    static constexpr double startDelay = 1;

    LoadingController() { enableMusic = true; }
    LoadingController(const LoadingController&) = default;

    bool isNewUser = false;
    int eventFinishCount = 0;
    int eventCount = 1;

    void onCreate() override;
    void onStart() override;

    // One start-up task finished; the last one opens the first level.
    void complete();

    void checkClientUpdate();
    void saveClientVersion();
    void onNewInstall();
    void onClientUpdate();
};

}  // namespace gs
