#pragma once

// The fail dialog's rewarded-video button: a watched video skips the level that was lost, so
// the player goes on to the next one.

#include "monetization/ads/ButtonVideo.h"

namespace gs {

class ButtonSkipLevel final : public ButtonVideo {
    GS_COMPONENT(ButtonSkipLevel)

public:
    ButtonSkipLevel() = default;
    ButtonSkipLevel(const ButtonSkipLevel&) = default;

    void onRewarded() override;
};

}  // namespace gs
