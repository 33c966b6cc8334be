#pragma once

// The global ads switch: the remote setting "ads", true while the service has no such value.
// It keeps its object across scene loads and follows every completed refresh of the remote
// settings. Native ads do not listen to it.

#include "platform/core/Behaviour.h"
#include "platform/device/RemoteSettings.h"

namespace gs {

class HelpManager final : public Behaviour {
    GS_COMPONENT(HelpManager)

public:
    // True until a HelpManager first reads the service.
    static inline bool adsEnabled = true;

    HelpManager() = default;
    HelpManager(const HelpManager& o) : Behaviour(o) {}

    static void updateAdsStatus();
    void HandleRemoteSettings(bool wasUpdatedFromServer, bool settingsChanged, int serverResponse);

    void onCreate() override;
    void onDestroy() override;

private:
    RemoteSettings::ListenerId listener = 0;
    RemoteSettings* settings = nullptr;
};

}  // namespace gs
