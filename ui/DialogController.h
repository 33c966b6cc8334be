#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/Dialog.h"
#include "ui/DialogShow.h"
#include "ui/DialogType.h"

#include <string>
#include <vector>

namespace gs {

// Owns the stack of open dialogs. Every new dialog is a fresh copy of its template; the show
// option decides what happens to the one already on top. It sits on an object that scene data
// keeps across scene loads, and forgets every dialog when a scene loads (they went with it).
class DialogController : public Behaviour {
    GS_COMPONENT(DialogController)
public:
    DialogController() = default;
    // A copy takes the templates only; the stack belongs to the live controller.
    DialogController(const DialogController& o) : Behaviour(o), baseDialogs(o.baseDialogs) {}

    void fields(FieldVisitor& v) override;

    // The controller last created; empty once it is gone.
    static inline Ref<DialogController> instance;

    // The dialog on top, or none.
    Ref<Dialog> current;
    // One template per DialogType, in value order.
    std::vector<Template> baseDialogs;
    // After any dialog has been shown.
    Event<> onDialogsOpened;
    // When a close empties the stack, and at the end of closeAll.
    Event<> onDialogsClosed;
    // The open dialogs, the top last.
    std::vector<Ref<Dialog>> dialogs;

    void onCreate() override;

    void ShowDialog(DialogType type, DialogShow option, const std::string& from);
    // For a button's click binding, which passes one integer: the type by its value, shown
    // only when nothing else is.
    void ShowDialog(int type);
    void ShowDialog(Dialog& dialog, DialogShow option);
    // A new copy of the type's template, or null (and an error line) when there is none.
    Dialog* GetDialog(DialogType type, const std::string& from);

    void CloseCurrentDialog();
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const;
    bool IsDialogShowing(DialogType type) const;
    bool isTopDialog(DialogType type) const;

    void OnOneDialogOpened(Dialog& dialog);
    void OnOneDialogClosed(Dialog& dialog);

    // Closes every stacked dialog with its animation.
    void closeAll();
    // Drops every stacked dialog at once: no animation, no callback.
    void forceClear();

private:
    void onSceneLoaded(const std::string& name);
    // A dialog destroyed while beneath the top (closed directly, or by other code) must not
    // come back as current.
    void dropGoneFromTop();
};

}  // namespace gs
