/*
 * Offers the update: one button opens the url without closing the dialog, the other closes it and
 * then fires onFinish.
 */
#include "ui/DialogUpgradeClient.h"

#include "platform/device/Device.h"

namespace gs {

void DialogUpgradeClient::fields(FieldVisitor& v) {
    Dialog::fields(v);
    v.field("url", url);
    v.field("forceUpgrade", forceUpgrade);
    v.field("topClose", topClose);
}

void DialogUpgradeClient::onStart() {
    Dialog::onStart();
    // The reference may be unset, and then there is nothing to hide.
    if (GameObject* close = topClose.get())
        close->setActive(!forceUpgrade);
}

void DialogUpgradeClient::onClick() {
    Device::current().urls().open(url);
}

void DialogUpgradeClient::noUpgrade() {
    Close();
    onFinish();
}

}  // namespace gs
