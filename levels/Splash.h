#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// The first scene's behaviour: starts the analytics service and, a second after the splash
// first shows, goes on to the loading scene.
class Splash final : public Behaviour {
    GS_COMPONENT(Splash)
public:
    static constexpr double loadingDelay = 1;

    Splash() = default;
    Splash(const Splash&) = default;

    void onCreate() override;
    void onStart() override;

    void goLoading();
};

}  // namespace gs
