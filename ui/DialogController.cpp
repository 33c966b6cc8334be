/*
 * Keeps the open dialogs in a stack, with current pointing at the top one. Opening copies a
 * template, deals with the dialog already on top, subscribes to the new one and pushes it. Closing
 * comes back through OnOneDialogClosed, which pops the stack and shows the next dialog down.
 * Clearing current before a dialog closes is what keeps that handler from touching the stack.
 */
#include "ui/DialogController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace gs {

namespace {

// An OVER_CURRENT dialog draws this far above the one it covers.
constexpr int kOverCurrentOrderStep = 10;

Canvas* canvasOf(Dialog& d) {
    return d.gameObject().getComponent<Canvas>();
}

}  // namespace

void DialogController::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("baseDialogs", baseDialogs);
}

void DialogController::onCreate() {
    instance = this;
    SceneManager::sceneLoaded().add(this, &DialogController::onSceneLoaded);
}

void DialogController::ShowDialog(DialogType type, DialogShow option, const std::string& from) {
    // Checked before GetDialog, so that no copy is made only to be turned away.
    if (current && current->dialogType == type)
        return;
    if (Dialog* dialog = GetDialog(type, from))
        ShowDialog(*dialog, option);
}

void DialogController::ShowDialog(int type) {
    ShowDialog(static_cast<DialogType>(type), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING, "");
}

void DialogController::ShowDialog(Dialog& dialog, DialogShow option) {
    if (Dialog* top = current.get()) {
        if (top->dialogType == dialog.dialogType)
            return;
        switch (option) {
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                destroy(dialog.gameObject());
                return;
            // Close runs OnOneDialogClosed before it returns. With A beneath B, replacing B by C
            // pops B, shows A again and then pushes C, leaving A, C. If B was alone,
            // onDialogsClosed fires before C opens. The sorting order is read first, while B is
            // still there.
            case DialogShow::REPLACE_CURRENT:
                if (Canvas* to = canvasOf(dialog))
                    if (Canvas* was = canvasOf(*top))
                        to->setSortingOrder(was->sortingOrder());
                // Its close handling pops it and may bring back the dialog beneath.
                top->Close();
                break;
            // The hidden dialog keeps its place in the stack and is shown again when the new one
            // closes.
            case DialogShow::STACK:
                top->Hide();
                break;
            case DialogShow::SHOW_PREVIOUS:
                break;
            // The covered dialog stays visible; if it sorts at 3, the new one sorts at 13.
            case DialogShow::OVER_CURRENT:
                if (Canvas* to = canvasOf(dialog))
                    if (Canvas* was = canvasOf(*top))
                        to->setSortingOrder(was->sortingOrder() + kOverCurrentOrderStep);
                break;
        }
    }
    current = &dialog;
    // A dialog coming back is already in the stack and still has its handlers; adding them again
    // would register both twice.
    if (option != DialogShow::SHOW_PREVIOUS) {
        dialog.onDialogOpened.add(this, &DialogController::OnOneDialogOpened);
        dialog.onDialogClosed.add(this, &DialogController::OnOneDialogClosed);
        dialogs.emplace_back(&dialog);
    }
    dialog.Show();
    onDialogsOpened();
}

Dialog* DialogController::GetDialog(DialogType type, const std::string& from) {
    const auto index = static_cast<size_t>(type);
    // The type may come from a plain integer in a click binding, so it is checked against the list
    // before use.
    if (index >= baseDialogs.size() || !baseDialogs[index]) {
        log::error("dialog controller: no template for dialog type {}", static_cast<int>(type));
        return nullptr;
    }
    const Template& t = baseDialogs[index];
    Dialog* base = t.get()->getComponent<Dialog>();
    if (!base) {
        log::error("dialog controller: template '{}' has no Dialog", t.path);
        return nullptr;
    }
    base->dialogType = type;
    // Overwritten on every call, even with an empty string, so a copy does not inherit an earlier
    // opener.
    base->from = from;
    GameObject* copy = instantiate(t, transform().position(), transform().rotation());
    return copy ? copy->getComponent<Dialog>() : nullptr;
}

void DialogController::CloseCurrentDialog() {
    if (Dialog* d = current.get())
        d->Close();
}

// Only the top dialog can be closed this way; one of that type further down is left open.
void DialogController::CloseDialog(DialogType type) {
    if (isTopDialog(type))
        current->Close();
}

bool DialogController::IsDialogShowing() const {
    return static_cast<bool>(current);
}

// Showing means being on top here: a dialog still visible beneath an OVER_CURRENT one gives false.
bool DialogController::IsDialogShowing(DialogType type) const {
    return isTopDialog(type);
}

bool DialogController::isTopDialog(DialogType type) const {
    return current && current->dialogType == type;
}

void DialogController::OnOneDialogOpened(Dialog&) {}

void DialogController::OnOneDialogClosed(Dialog& dialog) {
    // A dialog closed from beneath the top keeps its entry for now; dropGoneFromTop removes it
    // once it surfaces.
    if (current.get() != &dialog)
        return;
    // Cleared before ShowDialog below, which would otherwise apply its checks against the dialog
    // that is closing.
    current = nullptr;
    if (!dialogs.empty())
        dialogs.pop_back();
    dropGoneFromTop();
    if (dialogs.empty()) {
        onDialogsClosed();
        return;
    }
    ShowDialog(*dialogs.back(), DialogShow::SHOW_PREVIOUS);
}

// Skips dialogs that are already gone, and fires onDialogsClosed even if the stack was empty to
// begin with.
void DialogController::closeAll() {
    current = nullptr;
    while (!dialogs.empty()) {
        Ref<Dialog> d = dialogs.back();
        dialogs.pop_back();
        // No longer current, so its close handling leaves the stack to this loop.
        if (d)
            d->Close();
    }
    onDialogsClosed();
}

// Destroys the objects directly instead of through Close, so onDialogsClosed listeners hear
// nothing.
void DialogController::forceClear() {
    current = nullptr;
    while (!dialogs.empty()) {
        Ref<Dialog> d = dialogs.back();
        dialogs.pop_back();
        if (d)
            destroy(d->gameObject());
    }
}

void DialogController::onSceneLoaded(const std::string&) {
    // The dialogs went with the old scene; a pause left behind by one must not outlive it.
    forceClear();
    Time::setTimeScale(1);
}

void DialogController::dropGoneFromTop() {
    // A reference can still resolve after its object was marked destroyed, so both are tested.
    while (!dialogs.empty() && (!dialogs.back() || dialogs.back()->gameObject().isDestroyed()))
        dialogs.pop_back();
}

}  // namespace gs
