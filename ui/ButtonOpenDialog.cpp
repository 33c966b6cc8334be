/*
 * Passes the configured type, show option and opener to the dialog controller on a click. The
 * controller is looked up at that moment; without one, an error is logged and nothing opens.
 */
#include "ui/ButtonOpenDialog.h"

#include "platform/core/Log.h"
#include "ui/DialogController.h"

namespace gs {

void ButtonOpenDialog::fields(FieldVisitor& v) {
    ButtonBase::fields(v);
    v.field("type", type);
    v.field("showType", showType);
    v.field("from", from);
}

void ButtonOpenDialog::OnClick() {
    if (DialogController* dialogs = DialogController::instance.get())
        dialogs->ShowDialog(type, showType, from);
    else
        log::error("no dialog controller: the button cannot open its dialog");
}

}  // namespace gs
