/*
 * Checks what a single dialog does from its template to its destruction, using the controller and
 * engine of the shared fixture. Dialogs are copied from templates, shown through the controller,
 * stepped frame by frame and then closed by code or by a click. The animator's state decides the
 * path: a dialog at rest plays its opening or closing clip, and one that is not at rest skips it.
 * Most checks depend on stepping enough frames for the animator to reach the expected state.
 */
#include "tests/ui/DialogFixture.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <functional>

using namespace gs;
using namespace gs::test;

namespace {

using T = DialogType;
using S = DialogShow;

using DialogBehaviourTest = DialogTest;

TEST_F(DialogBehaviourTest, EveryTypeHasATemplateWithItsDialogCanvasPanelTitleAndAnimations) {
    // The canvas of a shown dialog must pick up the main camera, so one has to exist before the
    // first dialog is shown.
    GameObject* cameraObject = engine.world().createObject("Main Camera");
    Camera* camera = cameraObject->addComponent<Camera>();
    camera->isMain = true;

    struct Case {
        DialogType type;
        const char* root;
        const char* behaviour;
    };
    const Case cases[] = {{T::UpgradeClient, "DialogUpgradeClient", "DialogUpgradeClient"},
                          {T::shop, "DialogShop", "Dialog"},
                          {T::win, "DialogWin", "DialogWin"},
                          {T::fail, "DialogFail", "DialogFail"},
                          {T::pause, "DialogPause", "DialogPause"}};
    // A template without a row here stops the test, so the table has to grow together with the
    // dialog types.
    ASSERT_EQ(controller->baseDialogs.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        Dialog* d = controller->GetDialog(c.type, "menu");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->gameObject().name(), c.root);
        EXPECT_EQ(d->typeName(), c.behaviour);
        EXPECT_EQ(d->dialogType, c.type);
        EXPECT_EQ(d->from, "menu");
        // Templates are found by the numeric value of their type, so their order in the controller
        // must follow the enum.
        const Dialog* base =
            controller->baseDialogs[static_cast<size_t>(c.type)].get()->getComponent<Dialog>();
        EXPECT_EQ(base->from, "menu") << "written into the template, so the copy inherits it";
        EXPECT_TRUE(d->closeOnBack);

        EXPECT_NE(d->gameObject().getComponent<Canvas>(), nullptr);
        GameObject* panel = d->gameObject().findByPath("Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->getComponent<Image>(), nullptr);
        GameObject* title = d->gameObject().findByPath("Panel/Ribbon/Title");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->getComponent<Text>(), nullptr);
        EXPECT_FALSE(title->getComponent<Text>()->text().empty());

        ASSERT_TRUE(d->anim) << "taken from the dialog's own object";
        EXPECT_EQ(d->anim.get(), d->gameObject().getComponent<Animator>());
        EXPECT_TRUE(d->IsIdle());
        const AnimatorController* graph = d->anim->controller();
        ASSERT_NE(graph, nullptr);
        EXPECT_GE(graph->triggerIndex("show"), 0);
        EXPECT_GE(graph->triggerIndex("hide"), 0);
        EXPECT_TRUE(graph->unscaledTime) << "dialogs animate while the game is paused";
        EXPECT_GT(d->anim->stateLength("Show"), 0.0f);
        ASSERT_TRUE(d->hidingAnimation);
        EXPECT_GT(d->hidingAnimation->length, 0.0f);
        EXPECT_EQ(d->hidingAnimation->length, d->anim->stateLength("Hide"))
            << "the object goes when its closing animation ends";

        controller->ShowDialog(*d, S::OVER_CURRENT);
        frames(1);
        EXPECT_EQ(d->gameObject().getComponent<Canvas>()->renderCamera(), camera);
        EXPECT_EQ(stateOf(d), "Show");
        settle();
        EXPECT_EQ(stateOf(d), "Idle") << "the opening returns to rest";
        // Each type starts from an empty stack; otherwise the next dialog would be shown over this
        // one.
        controller->forceClear();
        frames(1);
    }
}

// Close normally waits for the closing clip. In these three cases there is nothing to wait for, so
// both callbacks and the destruction must happen inside the call itself, before another frame
// runs.
TEST_F(DialogBehaviourTest, ClosesAtOnceWithoutAnimatorOrClosingClipOrWhileStillOpening) {
    struct Case {
        const char* name;
        std::function<Dialog*()> make;
        // 3 frames are 0.05 s, which is still within the opening. 30 frames are 0.5 s, long enough
        // for the dialog to be at rest, so that the missing clip is the only reason for closing at
        // once.
        int framesBeforeClose;
    };
    const Case cases[] = {
        {"no animator",
         [this] {
             GameObject* o = engine.world().createObject("Bare");
             o->addComponent<RectTransform>();
             o->addComponent<Canvas>();
             Dialog* d = o->addComponent<Dialog>();
             d->dialogType = T::shop;
             return d;
         },
         3},
        {"no closing clip",
         [this] {
             Dialog* d = controller->GetDialog(T::shop, "");
             // The animator stays in place, so this row covers a missing clip separately from a
             // missing animator.
             d->hidingAnimation = {};
             return d;
         },
         30},
        {"still opening", [this] { return controller->GetDialog(T::shop, ""); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry over from the previous row.
        dialogsClosed = 0;
        Dialog* d = c.make();
        controller->ShowDialog(*d, S::OVER_CURRENT);
        frames(c.framesBeforeClose);
        int closed = 0, completed = 0;
        // Completion has to come first: by the time this handler runs, the other counter must
        // already be 1.
        d->onDialogClosed.add([&](Dialog& which) {
            EXPECT_EQ(&which, d);
            EXPECT_EQ(completed, 1) << "destroyed before the close is reported";
            ++closed;
        });
        d->onDialogCompleteClosed.add([&] { ++completed; });

        d->Close();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(completed, 1);
        EXPECT_TRUE(d->gameObject().isDestroyed());
        EXPECT_TRUE(controller->dialogs.empty());
        EXPECT_EQ(dialogsClosed, 1);
        frames(1);
        EXPECT_TRUE(liveDialogs().empty());
    }
}

TEST_F(DialogBehaviourTest, ADialogNotAtRestIsShownWithoutItsOpening) {
    Dialog* d = controller->GetDialog(T::win, "");
    // Leaves the resting state before the show, which is the condition that makes the controller
    // skip the opening.
    d->anim->play("Hide");
    int openings = 0;
    d->onDialogOpened.add([&](Dialog&) { ++openings; });

    controller->ShowDialog(*d, S::OVER_CURRENT);
    EXPECT_TRUE(d->gameObject().activeSelf());
    EXPECT_EQ(controller->current.get(), d);
    // The controller still reports an opened dialog, while the dialog's own opened callback stays
    // silent because no opening animation was started.
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_FALSE(d->showedAnim);
    EXPECT_EQ(openings, 0);
    EXPECT_FALSE(d->anim->isTriggerSet("show"));
}

TEST_F(DialogBehaviourTest, CloseButtonsInTheTemplatesCloseTheirDialog) {
    const std::pair<DialogType, const char*> cases[] = {
        {T::shop, "DialogShop/Panel/Close"},
        {T::UpgradeClient, "DialogUpgradeClient/Panel/TopClose"},
    };
    for (const auto& [type, path] : cases) {
        SCOPED_TRACE(path);
        dialogsClosed = 0;
        Dialog* d = show(type);
        // A dialog that is still opening would close at once, and the "Hide" state checked below
        // would never be seen.
        settle();
        // The click is only queued here; the next frame delivers it to the button.
        Input::pushClick(path);
        frames(1);
        EXPECT_EQ(stateOf(d), "Hide");
        // The dialog leaves the stack when its closing starts, not when the animation ends, so
        // nothing counts as showing although the object is still there.
        EXPECT_FALSE(controller->IsDialogShowing());
        settle();
        EXPECT_TRUE(liveDialogs().empty());
        EXPECT_EQ(dialogsClosed, 1);
    }
}

}  // namespace
