/*
 * Checks how the dialog controller's current dialog, its stack, the dialogs alive in the world and
 * the counts of opened and closed reports change as dialogs are shown, closed, replaced or swept
 * away. A typical test shows a dialog, lets its animation finish with settle, performs one action
 * and then compares these views separately. They have to be compared apart because a dialog can be
 * alive without being on the stack, for example while its closing animation runs. The two counters
 * keep running through a test, so several tests zero them just before the action they measure.
 */
#include "tests/ui/DialogFixture.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/time/Time.h"

using namespace gs;
using namespace gs::test;

namespace {

using Types = std::vector<DialogType>;
using S = DialogShow;
using T = DialogType;

// Written out by hand: an option missing here is skipped by both tests that loop over the array.
constexpr DialogShow kAllOptions[] = {S::DONT_SHOW_IF_OTHERS_SHOWING, S::REPLACE_CURRENT, S::STACK,
                                      S::SHOW_PREVIOUS, S::OVER_CURRENT};

// The enumerator's value serves as the index into the name table, so this holds only while values
// and table positions agree.
std::string nameOf(DialogShow o) {
    return std::string(enumNames(o)[static_cast<int>(o)].name);
}

class DialogStackTest : public DialogTest {
protected:
    // Also the dialogs the stack does not hold (one shown with SHOW_PREVIOUS).
    void clearAll() {
        // The stack is emptied first; the loop then destroys whatever is still alive, whether or
        // not the stack ever held it.
        controller->forceClear();
        for (Dialog* d : liveDialogs())
            destroy(d->gameObject());
        frames(1);
    }
};

// The rule holds even for STACK and OVER_CURRENT, which would otherwise push a second dialog.
TEST_F(DialogStackTest, AskingForTheTypeOnTopMakesNoCopy) {
    Dialog* win = show(T::win);
    settle();
    for (DialogShow option : kAllOptions) {
        SCOPED_TRACE(nameOf(option));
        controller->ShowDialog(T::win, option, "again");
        frames(1);
        EXPECT_EQ(liveDialogs(), std::vector<Dialog*>{win});
        EXPECT_EQ(controller->current.get(), win);
        EXPECT_EQ(stack(), Types{T::win});
        EXPECT_EQ(controller->baseDialogs[2].get()->getComponent<Dialog>()->from, "")
            << "the template was not touched for a copy that never came";
    }
    // The integer overload refuses a repeat as well. The opened count still stands at 1 from the
    // first show, so none of the six later requests was reported as an opening.
    controller->ShowDialog(static_cast<int>(T::win));
    frames(1);
    EXPECT_EQ(liveDialogs().size(), 1u);
    EXPECT_EQ(dialogsOpened, 1);
}

TEST_F(DialogStackTest, WithNothingOpenEveryOptionShowsAndAllButShowPreviousPush) {
    for (DialogShow option : kAllOptions) {
        SCOPED_TRACE(nameOf(option));
        // Each round needs a fresh count and, through clearAll at its end, an empty world;
        // otherwise the options would be tested over a leftover shop.
        dialogsOpened = 0;
        Dialog* shop = show(T::shop, option);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(controller->current.get(), shop);
        EXPECT_TRUE(shop->gameObject().activeInHierarchy());
        // Dialog::Show sets this flag only together with the show trigger, and only on an idle
        // animator.
        EXPECT_TRUE(shop->showedAnim) << "the opening started";
        EXPECT_EQ(dialogsOpened, 1);
        // A SHOW_PREVIOUS dialog becomes current yet stays off the stack, so current is not
        // necessarily the stack's last entry.
        EXPECT_EQ(stack(), option == S::SHOW_PREVIOUS ? Types{} : Types{T::shop});
        EXPECT_EQ(orderOf(shop), 10) << "keeps its template's sorting order";
        clearAll();
    }
}

// One option over a shop dialog at sorting order 5 that has finished opening.
struct OverCase {
    DialogShow option;
    bool newShown;      // the win dialog exists and is current
    Types stack;        // after the show
    bool oldActive;     // the shop dialog is still on screen
    bool oldClosing;    // the shop dialog plays its closing animation
    // Not compared when newShown is false.
    int newOrder;       // the win dialog's sorting order, when shown
    // Counts how often the stack ran empty, not how many dialogs closed.
    int closedReports;  // onDialogsClosed
};

TEST_F(DialogStackTest, EachOptionOverAnOpenDialog) {
    // The expected orders follow from shop at 5 and a template order of 10: REPLACE_CURRENT takes
    // over 5, OVER_CURRENT gives 5 + 10 = 15, and STACK and SHOW_PREVIOUS keep 10.
    const OverCase cases[] = {
        {S::DONT_SHOW_IF_OTHERS_SHOWING, false, {T::shop}, true, false, 0, 0},
        // The stack runs empty for a moment while the old dialog closes.
        {S::REPLACE_CURRENT, true, {T::win}, true, true, 5, 1},
        {S::STACK, true, {T::shop, T::win}, false, false, 10, 0},
        {S::SHOW_PREVIOUS, true, {T::shop}, true, false, 10, 0},
        {S::OVER_CURRENT, true, {T::shop, T::win}, true, false, 15, 0},
    };
    for (const OverCase& c : cases) {
        SCOPED_TRACE(nameOf(c.option));
        Dialog* shop = show(T::shop);
        // Differs from the template's 10, so an inherited order can be told from an untouched one.
        setOrder(shop, 5);
        settle();
        dialogsOpened = dialogsClosed = 0;

        Dialog* win = show(T::win, c.option);
        // Enough frames for the triggers to move the animators into Show and Hide, yet few enough
        // that a replaced shop is still alive and closing.
        frames(2);
        if (c.newShown) {
            ASSERT_NE(win, nullptr);
            EXPECT_EQ(controller->current.get(), win);
            EXPECT_EQ(orderOf(win), c.newOrder);
            EXPECT_EQ(stateOf(win), "Show");
            EXPECT_EQ(dialogsOpened, 1);
        } else {
            EXPECT_EQ(newest(T::win), nullptr) << "the new copy was destroyed at once";
            EXPECT_EQ(controller->current.get(), shop);
            EXPECT_EQ(dialogsOpened, 0);
        }
        EXPECT_EQ(stack(), c.stack);
        EXPECT_EQ(shop->gameObject().activeSelf(), c.oldActive);
        EXPECT_EQ(stateOf(shop), c.oldClosing ? "Hide" : "Idle");
        EXPECT_EQ(dialogsClosed, c.closedReports);
        if (c.option == S::OVER_CURRENT) {
            EXPECT_TRUE(shop->isActiveAndEnabled() && shop->anim->isActiveAndEnabled())
                << "the dialog beneath keeps running";
        }

        settle();
        EXPECT_EQ(newest(T::shop) != nullptr, !c.oldClosing)
            << "only a replaced dialog goes; a hidden one waits on the stack";
        clearAll();
    }
}

TEST_F(DialogStackTest, BackKeyClosesStackedTopAndBringsBackTheHiddenOneWithoutItsOpening) {
    Dialog* shop = show(T::shop);
    settle();
    int shopOpenings = 0;
    // Added after the first opening has finished, so whatever it counts is a repeat.
    shop->onDialogOpened.add([&](Dialog&) { ++shopOpenings; });
    Dialog* upgrade = show(T::UpgradeClient, S::STACK);
    EXPECT_FALSE(shop->gameObject().activeSelf()) << "hidden without animation";
    EXPECT_EQ(stateOf(shop), "Idle");
    settle();
    int upgradeCompleted = 0;
    upgrade->onDialogCompleteClosed.add([&] { ++upgradeCompleted; });
    dialogsOpened = 0;

    pressBack();
    EXPECT_EQ(controller->current.get(), shop);
    EXPECT_EQ(stack(), Types{T::shop});
    EXPECT_TRUE(shop->gameObject().activeSelf());
    EXPECT_EQ(dialogsOpened, 1) << "bringing one back counts as a show";
    EXPECT_EQ(dialogsClosed, 0) << "the stack never ran empty";
    frames(1);
    EXPECT_EQ(stateOf(upgrade), "Hide") << "the top closes with its animation";
    ASSERT_NE(newest(T::UpgradeClient), nullptr) << "and stays until the animation is over";

    settle();
    EXPECT_EQ(newest(T::UpgradeClient), nullptr);
    EXPECT_EQ(upgradeCompleted, 1);
    EXPECT_EQ(stateOf(shop), "Idle") << "no second opening";
    // Checked besides the state, because a trigger left pending could still start the opening
    // later.
    EXPECT_FALSE(shop->anim->isTriggerSet("show"));
    EXPECT_EQ(shopOpenings, 0);
    // Shop becomes current while the key press is being handled, and Dialog::onUpdate compares its
    // own type with current's. If shop also answered that same press, it would close too.
    EXPECT_EQ(newest(T::shop), shop) << "the back press closed one dialog, not two";

    pressBack();
    settle();
    EXPECT_TRUE(liveDialogs().empty());
    EXPECT_EQ(dialogsClosed, 1);
    EXPECT_FALSE(controller->IsDialogShowing());
}

// Dialog::onUpdate recognises the top by its type, not by its identity, so the two dialogs here
// must be of different types for the lower one to ignore the key.
TEST_F(DialogStackTest, OverCurrentDrawsTenAboveAndOnlyTheTopAnswersTheBackKey) {
    Dialog* upgrade = show(T::UpgradeClient);
    setOrder(upgrade, 5);
    settle();
    Dialog* shop = show(T::shop, S::OVER_CURRENT);
    EXPECT_EQ(orderOf(shop), 15);
    settle();
    EXPECT_TRUE(upgrade->gameObject().activeInHierarchy() && shop->gameObject().activeInHierarchy())
        << "both stay on screen";

    pressBack();
    frames(1);
    EXPECT_EQ(stateOf(shop), "Hide");
    EXPECT_EQ(stateOf(upgrade), "Idle") << "the dialog beneath is not of the top's type";
    EXPECT_EQ(controller->current.get(), upgrade);
    settle();
    EXPECT_EQ(liveDialogs(), std::vector<Dialog*>{upgrade});

    // Upgrade is current now, so this flag alone keeps the key from closing it.
    upgrade->closeOnBack = false;
    pressBack();
    settle();
    EXPECT_EQ(liveDialogs(), std::vector<Dialog*>{upgrade}) << "closeOnBack off ignores the key";
}

TEST_F(DialogStackTest, ReplaceCurrentOverTwoClosesTheTopAndTakesItsOrder) {
    Dialog* shop = show(T::shop);
    settle();
    Dialog* win = show(T::win, S::STACK);
    setOrder(win, 7);
    settle();
    int shopOpenings = 0;
    shop->onDialogOpened.add([&](Dialog&) { ++shopOpenings; });
    dialogsOpened = 0;

    // Traced: win closes and leaves {shop}, shop is brought back as the first report, then fail is
    // pushed as the second, giving {shop, fail}. Because shop takes win's place before fail
    // arrives, the stack never runs empty and no closed report is due.
    Dialog* fail = show(T::fail, S::REPLACE_CURRENT);
    EXPECT_EQ(controller->current.get(), fail);
    EXPECT_EQ(stack(), (Types{T::shop, T::fail}));
    EXPECT_EQ(orderOf(fail), 7) << "the replaced dialog's order";
    EXPECT_TRUE(shop->gameObject().activeSelf()) << "the close handling brought it back";
    EXPECT_EQ(dialogsOpened, 2) << "once for the one brought back, once for the new one";
    EXPECT_EQ(dialogsClosed, 0);
    frames(1);
    EXPECT_EQ(stateOf(win), "Hide");

    settle();
    EXPECT_EQ(newest(T::win), nullptr);
    EXPECT_EQ(stateOf(shop), "Idle");
    EXPECT_EQ(shopOpenings, 0) << "no second opening for the one brought back";
    EXPECT_EQ(stateOf(fail), "Idle");
}

TEST_F(DialogStackTest, CloseAllClosesEveryDialogWithItsAnimationAndReportsOnce) {
    show(T::shop);
    settle();
    show(T::win, S::STACK);
    settle();
    show(T::fail, S::OVER_CURRENT);
    settle();
    // Includes shop, which STACK has hidden; the count of 3 depends on inactive dialogs being
    // listed.
    std::vector<Dialog*> open = liveDialogs();
    ASSERT_EQ(open.size(), 3u);
    int closes = 0;
    for (Dialog* d : open)
        d->onDialogClosed.add([&](Dialog&) { ++closes; });

    controller->closeAll();
    // Can be read without running a frame, since Dialog::Close fires onDialogClosed itself rather
    // than when the closing animation ends.
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(dialogsClosed, 1);
    EXPECT_EQ(controller->current.get(), nullptr);
    EXPECT_TRUE(controller->dialogs.empty());
    // These are the three shows from the set-up; reactivating shop while the others close would
    // have made it 4.
    EXPECT_EQ(dialogsOpened, 3) << "nothing was brought back on the way";
    frames(1);
    EXPECT_EQ(liveDialogs().size(), 3u) << "the closing animations run first";

    settle();
    EXPECT_TRUE(liveDialogs().empty()) << "the hidden one goes too";
    EXPECT_EQ(dialogsClosed, 1);
}

TEST_F(DialogStackTest, SceneLoadEmptiesTheStackWithoutCallbacksAndResetsTheTimeScale) {
    show(T::win);
    settle();
    show(T::fail, S::STACK);
    settle();
    // Shared by both events of both dialogs, so a single callback of either kind fails the test.
    int reports = 0;
    for (Dialog* d : liveDialogs()) {
        d->onDialogClosed.add([&](Dialog&) { ++reports; });
        d->onDialogCompleteClosed.add([&] { ++reports; });
    }
    dialogsOpened = 0;
    // Set away from 1 so that the reset by the scene load is visible.
    Time::setTimeScale(0);

    engine.world().requestSceneLoad("GameAir", [](World&) {});
    frames(1);
    EXPECT_TRUE(liveDialogs().empty());
    EXPECT_TRUE(controller->dialogs.empty());
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(dialogsOpened + dialogsClosed, 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(DialogController::instance.get(), controller) << "the controller outlives the scene";

    Dialog* again = show(T::win);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stack(), Types{T::win}) << "the next level starts with a clean stack";
}

TEST_F(DialogStackTest, ClosingAnimationEndsOnRealTimeWhileTheGameStandsStill) {
    Dialog* win = show(T::win);
    settle();
    int completed = 0;
    win->onDialogCompleteClosed.add([&] { ++completed; });
    // Set before the close, so that the whole closing animation falls into stopped game time.
    Time::setTimeScale(0);
    const double gameTime = Time::time();

    controller->CloseCurrentDialog();
    // The two runs bracket the closing time: after 0.1 s the dialog must still be there, after 0.1
    // + 0.15 = 0.25 s it must be gone. A hiding clip outside that range would break the test.
    runReal(0.1);
    ASSERT_EQ(newest(T::win), win);
    EXPECT_EQ(stateOf(win), "Hide");
    EXPECT_LT(win->gameObject().findByPath("Panel")->transform().localScale().x, 1.0f)
        << "the closing animation plays at time scale 0";
    EXPECT_EQ(completed, 0);

    runReal(0.15);
    EXPECT_EQ(newest(T::win), nullptr);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Time::time(), gameTime) << "no game time passed";
    EXPECT_EQ(Time::timeScale(), 0.0f) << "closing a dialog leaves the time scale alone";
}

TEST_F(DialogStackTest, ADialogGoneFromBeneathTheTopIsNotBroughtBack) {
    Dialog* shop = show(T::shop);
    settle();
    Dialog* win = show(T::win, S::OVER_CURRENT);
    settle();
    // Closed directly on the dialog instead of through the controller, which has to drop it from
    // the middle of its records while win stays current.
    shop->Close();
    settle();
    ASSERT_EQ(newest(T::shop), nullptr);
    EXPECT_EQ(controller->current.get(), win) << "closing a dialog beneath leaves the top alone";

    win->Close();
    EXPECT_EQ(controller->current.get(), nullptr);
    EXPECT_TRUE(controller->dialogs.empty());
    // Only win's closing emptied the stack; shop's left win on it and so went unreported.
    EXPECT_EQ(dialogsClosed, 1);
    settle();
    EXPECT_TRUE(liveDialogs().empty());
}

TEST_F(DialogStackTest, ShowingByIntegerShowsOnlyWhenNothingElseIsUp) {
    controller->ShowDialog(static_cast<int>(T::win));
    // Refused because win is up, as with DONT_SHOW_IF_OTHERS_SHOWING.
    controller->ShowDialog(static_cast<int>(T::fail));
    frames(1);
    EXPECT_EQ(stack(), Types{T::win});
    EXPECT_EQ(newest(T::fail), nullptr);

    log::Capture log;
    // Without this, win would still be showing and the request for 9 could be turned down for that
    // reason, never reaching the template lookup.
    controller->forceClear();
    controller->ShowDialog(9);
    frames(1);
    EXPECT_TRUE(liveDialogs().empty());
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_TRUE(log.contains("dialog controller: no template for dialog type 9"));
}

}  // namespace
