#pragma once

// Keeps a UI element clear of the banner: while the banner is on, the element's bottom edge
// sits the banner's height higher and the backdrop behind the banner shows. The offset is
// always worked out from the one taken before the first frame, so it never creeps up. Every
// scene load applies the rule again, so the layout follows the level number and the switches,
// and so does any change of the banner in between (the ads switched off, a dialog opened:
// the banner is put away while one is up, so no dialog's control lies under it).

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/DialogController.h"

#include <string>

namespace gs {

class GameObject;

class BannerUIHelper final : public Behaviour {
    GS_COMPONENT(BannerUIHelper)

public:
    BannerUIHelper() = default;
    BannerUIHelper(const BannerUIHelper& o) : Behaviour(o), bannerBG(o.bannerBG) {}

    void fields(FieldVisitor& v) override;

    // Shown behind the banner area; may be empty.
    Ref<GameObject> bannerBG;

    void updateStatus();
    void OnLevelFinishedLoading(const std::string& scene);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void onDialogsOpened();
    void onDialogsClosed();

    Ref<DialogController> watched;
    Vec2 offsetMin;
    bool inited = false;
};

}  // namespace gs
