#pragma once

// The button that plays a rewarded video. It waits (showing `loading`) until a video is ready,
// plays one with its own source tag on a tap, and calls `onRewarded` when a video with that tag
// has been watched. It looks at the ads manager at its first frame, when a video reports
// loaded and when any video closes; it does not poll. It asks for a video whenever it finds
// none ready, and is not shown at all where no video can come (no ad network bound).

#include "platform/core/Ref.h"
#include "ui/ButtonBase.h"

#include <string>

namespace gs {

class GameObject;

class ButtonVideo : public ButtonBase {
    GS_COMPONENT(ButtonVideo)

public:
    ButtonVideo() = default;
    ButtonVideo(const ButtonVideo&) = default;

    void fields(FieldVisitor& v) override;

    std::string VideoFrom;
    Ref<GameObject> loading;
    Ref<GameObject> content;

    void updateStatus();
    void onVideoLoaded();
    void onVideoClosed(const std::string& from);
    void onVideoReward(const std::string& from);
    // What the watched video grants; nothing here.
    virtual void onRewarded() {}

    void OnClick() override;
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    bool hiddenForNoVideo = false;
};

}  // namespace gs
