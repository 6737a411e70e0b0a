// Dialog stack, Esc through the keyboard hook, action bracket, busy state and progress.
#include "shell/dialog_stack.h"
#include "shell/keyboard_hook.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "entry_spies.h"
#include "shell_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A dialog whose test script, whenShown, is run by the seam's dialog responder once the dialog is
// on screen. It records whether it loaded, how many unloads it saw and whether its own Cancel code
// ran.
class TestDialog : public StackedDialog {
public:
    // The fixed 200 by 100 size counts as a size set in code; the centring test clears WA_Resized
    // when it wants the layout to decide the size instead.
    explicit TestDialog(bool failLoad = false) : failLoad_(failLoad) { resize(200, 100); }
    // A script that never ran checked nothing: the dialog it was written for did not show.
    ~TestDialog() override {
        if (whenShown && !scriptRan) ADD_FAILURE() << "a dialog given a script never showed";
    }
    void dlgLoad() override {
        // The thrown text becomes the reason in the refusal message that the failed-load tests
        // expect.
        if (failLoad_) throw std::runtime_error("reading error");
        loaded = true;
    }
    void dlgUnload() override { ++unloads; }
    // The dialog's own Cancel code: Esc and the close box must not run it.
    void reject() override {
        cancelCodeRan = true;
        StackedDialog::reject();
    }
    bool loaded = false;
    bool cancelCodeRan = false;
    int unloads = 0;
    // Set before DlgShow; the seam responder in the fixture calls it and then sets scriptRan,
    // which the destructor checks.
    std::function<void(TestDialog*)> whenShown;
    bool scriptRan = false;

private:
    bool failLoad_;
};

// Sends a real key press and release to the focused control, or to the window when nothing has
// focus, so the path goes through the keyboard hook that the fixture installs.
void pressEscape(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Deactivating first drops any script or log left by an earlier test before the seam
        // starts again.
        seam::deactivate();
        seam::activate();
        // Only TestDialog instances with a script are driven; message boxes and other dialogs are
        // left to the message script.
        seam::setDialogResponder([](QDialog* d) {
            if (auto* t = dynamic_cast<TestDialog*>(d); t && t->whenShown) {
                t->whenShown(t);
                t->scriptRan = true;
            }
        });
        // The stack, the message box state, the pending result and the ready and busy flags are
        // globals shared by all tests, so each test starts from known values.
        DlgReset();
        MessageBoxState = MessageBoxType{};
        DialogResult = 0;
        ReadyFlag = true;
        Busy = false;
        PrjHookKeyboard();
    }
    void TearDown() override {
        seam::deactivate();
        DlgReset();
    }
};

TEST_F(Dialogs, ResultComesFromDlgUnloadOrIsOne) {
    TestDialog byButton;
    byButton.whenShown = [](TestDialog* d) {
        EXPECT_EQ(DialogCount, 1);
        EXPECT_EQ(DlgTop(), d);
        // While a dialog is on the stack the program does not count as idle.
        EXPECT_FALSE(PrjIsIdle());
        // DlgUnload with 0 both closes the dialog and sets the value DlgShow returns.
        DlgUnload(d, 0);
    };
    EXPECT_EQ(DlgShow(&byButton), 0);
    EXPECT_TRUE(byButton.loaded);
    EXPECT_EQ(byButton.unloads, 1);
    EXPECT_EQ(DialogCount, 0);
    EXPECT_TRUE(PrjIsIdle());

    TestDialog byCloseBox;
    byCloseBox.whenShown = [](TestDialog* d) { d->close(); };
    // Closing through the close box gives 1 and skips reject(), so the dialog's Cancel code stays
    // untouched.
    EXPECT_EQ(DlgShow(&byCloseBox), 1);
    EXPECT_FALSE(byCloseBox.cancelCodeRan);
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(Dialogs, EscapeEndsTheActiveDialogWithOneWithoutItsCancelCode) {
    TestDialog d;
    d.whenShown = [](TestDialog* t) { pressEscape(t); };
    EXPECT_EQ(DlgShow(&d), 1);
    EXPECT_FALSE(d.cancelCodeRan);
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(Dialogs, EscapeOverAMessageBoxEndsOnlyTheBox) {
    TestDialog editor;
    int16_t answer = -1;
    editor.whenShown = [&](TestDialog* t) {
        // Escape is scripted for the box; the later real Esc press then ends the editor, which is
        // why DlgShow still returns 1.
        seam::scriptMessages({seam::Press::Escape});
        MsgShow(12700);
        answer = MessageBoxState.Answer;
        EXPECT_EQ(DialogCount, 1);  // the editor is still open
        pressEscape(t);
    };
    EXPECT_EQ(DlgShow(&editor), 1);
    // Esc on an OK box leaves the answer at AnswerNone, and the editor's dialog count stays at 1
    // while the box is up.
    EXPECT_EQ(answer, AnswerNone);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_FALSE(seam::messageLog()[0].unscripted);
}

TEST_F(Dialogs, NestedDialogRestoresTheOuterPendingResult) {
    TestDialog outer, inner;
    inner.whenShown = [&outer](TestDialog* t) {
        EXPECT_EQ(DialogCount, 2);
        // Positions on the stack count from 1 at the bottom, so the outer dialog is at 1 and the
        // inner one at 2.
        EXPECT_EQ(DlgAt(1), &outer);
        EXPECT_EQ(DlgAt(2), t);
        DlgUnload(t, 5);
    };
    int16_t innerResult = -1;
    outer.whenShown = [&](TestDialog* t) {
        DialogResult = 9;  // the outer dialog's answer, decided before it asks further
        innerResult = DlgShow(&inner);
        t->QDialog::done(0);  // closes without DlgUnload: its pending result stands
    };
    // 9 comes back although the inner dialog set 5 in between, so DlgShow must keep the outer
    // pending result apart from the inner one.
    EXPECT_EQ(DlgShow(&outer), 9);
    EXPECT_EQ(innerResult, 5);
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(Dialogs, EveryDialogIsCentredByTheSizeItShowsWith) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* what;
        bool sizedByLayout;
    };
    for (const Case c : {Case{"sized by its layout", true}, Case{"sized in code", false}}) {
        TestDialog d;
        if (c.sizedByLayout) {
            // Clearing WA_Resized tells Qt that no size was set in code, so the layout's 420 by
            // 300 minimum decides the shown size.
            d.setAttribute(Qt::WA_Resized, false);
            auto* column = new QVBoxLayout(&d);
            auto* body = new QLabel(QStringLiteral("body"), &d);
            body->setMinimumSize(420, 300);
            column->addWidget(body);
        }
        QRect shownAt;
        d.whenShown = [&](TestDialog* t) {
            shownAt = t->frameGeometry();
            DlgUnload(t, 0);
        };
        DlgShow(&d);
        ASSERT_TRUE(shownAt.isValid()) << c.what;
        if (c.sizedByLayout) {
            EXPECT_GE(shownAt.width(), 420) << c.what;
        }
        // Centred on the screen, give or take the window frame.
        EXPECT_NEAR(shownAt.center().x(), screen.center().x(), 4) << c.what;
        EXPECT_NEAR(shownAt.center().y(), screen.center().y(), 4) << c.what;
    }
}

TEST_F(Dialogs, F1ShowsTheTopicOfTheFocusedControlOrOfTheDialog) {
    HelpSpy help;
    int& shown = help.shown;
    TestDialog d;
    // The dialog's own topic is the fallback for any control that has no helpContextId of its own.
    d.setProperty("helpContextId", 10401);
    auto* withTopic = new QPushButton(QStringLiteral("Connect"), &d);
    withTopic->setProperty("helpContextId", 10411);
    auto* withoutTopic = new QPushButton(QStringLiteral("Other"), &d);
    d.whenShown = [&](TestDialog* t) {
        const std::pair<QWidget*, int> cases[] = {{withTopic, 10411}, {withoutTopic, 10401}};
        // The first case expects the button's own topic 10411; the second, a button without a
        // topic, expects the dialog's 10401.
        for (auto [focus, expected] : cases) {
            shown = 0;
            focus->setFocus();
            QApplication::setActiveWindow(t);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(focus, &down);
            EXPECT_EQ(shown, expected);
        }
        DlgUnload(t, 0);
    };
    DlgShow(&d);
}

TEST_F(Dialogs, FifthDialogIsRefusedButAMessageBoxStillFits) {
    // d[0] to d[3] open one inside another from their scripts, so four are stacked when d[3] tries
    // to open d[4].
    TestDialog d[5];
    int16_t fifth = -1;
    int16_t boxAnswer = -1;
    int countWithBox = 0;
    for (int i = 0; i < 4; ++i) {
        d[i].whenShown = [&, i](TestDialog* t) {
            if (i < 3) {
                DlgShow(&d[i + 1]);
            } else {
                EXPECT_EQ(DialogCount, 4);
                QElapsedTimer timer;
                timer.start();
                seam::scriptMessages({seam::Press::Ok, seam::Press::Yes});
                // The fifth DlgShow is refused without loading d[4] and returns 3. The refusal
                // message is answered by the scripted Ok, and the timer check shows it does not
                // wait on anything.
                fifth = DlgShow(&d[4]);
                EXPECT_LT(timer.elapsed(), 5000);
                // The deepest chain can still ask a question.
                seam::setDialogResponder([&](QDialog*) {});
                boxAnswer = MsgAskYesNo(12700);
                countWithBox = DialogCount;
            }
            DlgUnload(t, int16_t(10 + i));
        };
    }
    // Each script unloads with 10 plus its index, so the outermost d[0] gives 10.
    EXPECT_EQ(DlgShow(&d[0]), 10);
    EXPECT_EQ(fifth, 3);
    EXPECT_FALSE(d[4].loaded);
    EXPECT_EQ(boxAnswer, AnswerYes);
    // The question box was up while countWithBox was read, yet the count stays at 4: message boxes
    // do not take a place on the dialog stack.
    EXPECT_EQ(countWithBox, 4);
    ASSERT_EQ(seam::messageLog().size(), 2u);
    EXPECT_EQ(seam::messageLog()[0].text, "Could not open window, because of reading error.");
    EXPECT_EQ(DialogCount, 0);
    EXPECT_EQ(MessageBoxState.Showing, 0);
}

TEST_F(Dialogs, FailedLoadReportsAndLeavesNothingBehind) {
    TestDialog broken(true);
    seam::scriptMessages({seam::Press::Ok, seam::Press::Ok});
    // A load that throws gives 3, as the refused fifth dialog did, and shows the same
    // reading-error message.
    EXPECT_EQ(DlgShow(&broken), 3);
    EXPECT_EQ(DialogCount, 0);
    EXPECT_EQ(MessageBoxState.Showing, 0);
    MsgShow(12700);  // the next message does not wait for ever
    ASSERT_EQ(seam::messageLog().size(), 2u);
    EXPECT_EQ(seam::messageLog()[0].text, "Could not open window, because of reading error.");
}

TEST_F(Dialogs, BusyStateAndStatusTextSurviveADialog) {
    QLabel panel1, panel4;
    // The status bar writes into these labels. Passing nullptrs at the end of the test detaches
    // them before they go out of scope.
    StatusAttach(&panel1, &panel4, nullptr);
    StatusShowBusy(QStringLiteral("Working"));
    TestDialog d;
    d.whenShown = [](TestDialog* t) {
        // The busy state is dropped while the dialog is open and restored afterwards, along with
        // the panel text.
        EXPECT_FALSE(Busy);
        DlgUnload(t, 0);
    };
    DlgShow(&d);
    EXPECT_TRUE(Busy);
    EXPECT_EQ(panel1.text(), QStringLiteral(" Working"));
    StatusReady();
    EXPECT_FALSE(Busy);
    EXPECT_EQ(panel1.text(), QString());
    StatusAttach(nullptr, nullptr, nullptr);
}

TEST_F(Dialogs, MinimizedMainWindowHidesForTheDialog) {
    QWidget main;
    main.showMinimized();
    MainWindowSpy registered(&main);
    bool hiddenMeanwhile = false;
    TestDialog d;
    d.whenShown = [&](TestDialog* t) {
        // The registered main window was minimized, and it must be hidden while the dialog shows
        // and visible again after DlgShow returns.
        hiddenMeanwhile = !main.isVisible();
        DlgUnload(t, 0);
    };
    DlgShow(&d);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(main.isVisible());
}

TEST(StatusBar, ActionBracketIsOneFlag) {
    MainWindowSpy mainWindow;
    const int& refreshes = mainWindow.refreshes;
    ReadyFlag = true;
    StatusSetPanel4(QStringLiteral("x"));
    // Beginning an action clears panel 4 and ends the ready state.
    StatusBeginAction();
    EXPECT_EQ(StatusPanelText(4), QString());
    // A second begin does not nest: the bracket is one flag, not a counter.
    StatusBeginAction();
    EXPECT_FALSE(StatusIsReady());
    StatusEndAction();
    EXPECT_TRUE(StatusIsReady());  // the first end closes the bracket
    // Two main-window refreshes are seen over the bracket, as counted by the spy.
    EXPECT_EQ(refreshes, 2);
    // StatusSetReady returns the state it replaces: true here because the bracket had ended ready,
    // then false because the state is now not ready.
    EXPECT_TRUE(StatusSetReady(false));
    EXPECT_FALSE(StatusSetReady(true));
}

TEST(StatusBar, TextsGetOneLeadingBlank) {
    Busy = false;
    StatusSetText(QStringLiteral("Loading"));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral(" Loading"));
    // A text that already starts with a blank gets no second one.
    StatusSetText(QStringLiteral(" Already"));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral(" Already"));
    // An empty text stays empty instead of becoming a single blank.
    StatusSetText(QString());
    EXPECT_EQ(StatusPanelText(1), QString());
    // Help texts never overwrite a busy message.
    StatusShowBusy(QStringLiteral("Busy"));
    StatusShowIdle(QString());
    EXPECT_EQ(StatusPanelText(1), QStringLiteral(" Busy"));
    StatusReady();
}

TEST(StatusBar, ProgressPercentages) {
    ProgressPane pane;
    StatusAttach(nullptr, nullptr, &pane);
    // With 3 steps each ProgressAdd(1) gives 1/3 as 33, 2/3 as 67 (rounded) and 3/3 as 100.
    ProgressStart(3);
    EXPECT_EQ(pane.percent(), 0);
    const int paintsAtStart = pane.paintCount();
    ProgressAdd(1);
    EXPECT_EQ(pane.percent(), 33);
    ProgressAdd(1);
    EXPECT_EQ(pane.percent(), 67);
    ProgressAdd(1);
    EXPECT_EQ(pane.percent(), 100);
    // Neither adding 0 nor redrawing changes the 100 shown, so no paint is added.
    ProgressAdd(0);
    ProgressDraw();
    EXPECT_EQ(pane.paintCount(), paintsAtStart + 3);  // the same percentage is not repainted
    // Steps beyond the total are capped at 100.
    ProgressAdd(1000);
    EXPECT_EQ(pane.percent(), 100);
    ProgressEnd();
    // After ProgressEnd the pane reports -1, and later adds leave the state inactive.
    EXPECT_EQ(pane.percent(), -1);
    ProgressAdd(1);
    EXPECT_EQ(ProgressState.Active, 0);

    // A total of 0 must not divide: any amount added keeps the pane at 0.
    ProgressStart(0);
    ProgressAdd(5);
    EXPECT_EQ(pane.percent(), 0);
    ProgressEnd();
    StatusAttach(nullptr, nullptr, nullptr);
}

TEST(StatusBar, IntervalWaitKeepsTimersRunning) {
    // A wait is split into parts of at most 60000 ms: 125000 gives 60000, 60000 and the remaining
    // 5000, and 0 gives no parts.
    EXPECT_EQ(IntervalChunks(125000), (QList<int>{60000, 60000, 5000}));
    EXPECT_TRUE(IntervalChunks(0).isEmpty());
    bool ticked = false;
    QTimer::singleShot(5, [&] { ticked = true; });
    QElapsedTimer t;
    t.start();
    // The single-shot timer fires during the wait, so IntervalWait keeps processing events. The 35
    // ms lower bound leaves room for timer granularity.
    IntervalWait(40);
    EXPECT_GE(t.elapsed(), 35);
    EXPECT_TRUE(ticked);
}

}  // namespace
