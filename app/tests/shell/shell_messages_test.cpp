// Message service and message box, answered through the test seam on the program's path.
#include "shell/dialog_stack.h"
#include "shell/shell_hooks.h"
#include "shell/keyboard_hook.h"
#include "shell/message_box.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "shell_test_support.h"
#include "accessible_walk.h"
#include "text_ids.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using seam::Press;

namespace {

class Messages : public ::testing::Test {
protected:
    // The to-all flags, the no-default flag, the remembered answer and the box state are globals
    // that survive between tests, so each test clears them.
    void SetUp() override {
        seam::deactivate();
        seam::activate();
        YesToAll = NoToAll = DefaultToNo = RememberedAnswer = 0;
        MessageBoxState = MessageBoxType{};
        DlgReset();
        PrjHookKeyboard();
    }
    void TearDown() override {
        seam::deactivate();
        DlgReset();
    }
    // Every box the service shows while the seam is active is appended here with its text, style,
    // help id, answer and an unscripted flag.
    static std::vector<seam::ShownMessage>& log() { return seam::messageLog(); }
};

TEST_F(Messages, AnswersByStyleAndButton) {
    struct Case {
        int16_t style;
        Press press;
        int16_t answer;
        // The expected values of the two global to-all flags after the press: -1 when the matching
        // to-all button was pressed, otherwise 0.
        int16_t yesToAll, noToAll;
    } cases[] = {
        {msgstyle::Ok, Press::Ok, AnswerOk, 0, 0},
        {msgstyle::Ok, Press::Enter, AnswerOk, 0, 0},
        {msgstyle::Ok, Press::Escape, AnswerNone, 0, 0},     // an OK box may be closed without a button
        {msgstyle::Ok, Press::CloseBox, AnswerNone, 0, 0},
        {msgstyle::YesNo, Press::Yes, AnswerYes, 0, 0},
        {msgstyle::YesNo, Press::No, AnswerNo, 0, 0},
        {msgstyle::YesNo, Press::Enter, AnswerYes, 0, 0},    // Yes is the default button
        {msgstyle::YesNoCancel, Press::Cancel, AnswerCancel, 0, 0},
        {msgstyle::YesNoNoAllCancel, Press::NoToAll, AnswerNo, 0, -1},
        {msgstyle::AllButtons, Press::YesToAll, AnswerYes, -1, 0},
        {msgstyle::AllButtons, Press::NoToAll, AnswerNo, 0, -1},
        {msgstyle::AllButtons, Press::Cancel, AnswerCancel, 0, 0},
        {1, Press::Cancel, AnswerCancel, 0, 0},              // OK/Cancel: supported, unused
    };
    for (const Case& c : cases) {
        // The to-all flags are cleared before each case, because the service sets them and does
        // not clear them.
        YesToAll = NoToAll = 0;
        seam::scriptMessages({c.press});
        EXPECT_EQ(MsgAskText(QStringLiteral("text"), c.style, 12700), c.answer) << c.style << " " << int(c.press);
        EXPECT_EQ(YesToAll, c.yesToAll);
        EXPECT_EQ(NoToAll, c.noToAll);
        // After each answer the box must be gone and the dialog stack empty, so a box never takes
        // a stack slot.
        EXPECT_EQ(MessageBoxState.Showing, 0);
        EXPECT_EQ(DialogCount, 0);
    }
    // Every box in this test was answered by its script, so none may carry the unscripted flag.
    for (const auto& shown : log()) EXPECT_FALSE(shown.unscripted);
}

TEST_F(Messages, QuestionBoxesRefuseToCloseWithoutAButton) {
    // Esc and the close box do nothing; the next press answers.
    seam::scriptMessages({Press::Escape, Press::CloseBox, Press::No});
    // The three presses are spent on one box, so the log holds a single entry that ends with
    // AnswerNo.
    EXPECT_EQ(MsgAskYesNo(12700), AnswerNo);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_FALSE(log()[0].unscripted);
}

TEST_F(Messages, FamilyComposesTextsStylesAndHelpIds) {
    // Six presses for six boxes in order; the Yes goes to the MsgAskYesNo question.
    seam::scriptMessages({Press::Ok, Press::Ok, Press::Ok, Press::Yes, Press::Ok, Press::Ok});
    MsgShow(12715);
    // The number is formatted into the text: -5 appears as "-5" ahead of the message body.
    MsgShowNum(12705, -5);
    MsgShow2(12705, QStringLiteral("A"), QStringLiteral("B"));  // surplus argument ignored
    MsgAskYesNo(12715);
    // Here the help id logged differs from the text id passed in, unlike MsgShow, where both are
    // 12715.
    MsgShowError(12751);
    // A text id of 0 with an explicit string shows the string as given.
    MsgShowError(0, QStringLiteral("Overflow"));
    ASSERT_EQ(log().size(), 6u);
    EXPECT_EQ(log()[0].text, QStringLiteral("Could not open window, because of reading error."));
    EXPECT_EQ(log()[0].style, msgstyle::Ok);
    EXPECT_EQ(log()[0].helpId, 12715);
    EXPECT_EQ(log()[1].text, QStringLiteral("-5  library not found."));
    EXPECT_EQ(log()[2].text, QStringLiteral("A  library not found."));
    EXPECT_EQ(log()[3].style, msgstyle::YesNo);
    EXPECT_EQ(log()[4].text, QStringLiteral("Too many files selected."));
    EXPECT_EQ(log()[4].helpId, 13107);
    EXPECT_EQ(log()[5].text, QStringLiteral("Overflow"));
}

TEST_F(Messages, ToAllAnswersHoldAcrossASeries) {
    // A series of four overwrite questions, run as an owner of a series does.
    auto runSeries = [](int items) {
        std::vector<int16_t> answers;
        for (int i = 0; i < items; ++i) {
            int16_t a;
            if (YesToAll) a = AnswerYes;
            else if (NoToAll) a = AnswerNo;
            else a = MsgAskAllButtons1(12734, QStringLiteral("file%1").arg(i));
            answers.push_back(a);
        }
        YesToAll = NoToAll = 0;  // the owner clears them when the series ends
        return answers;
    };
    seam::scriptMessages({Press::No, Press::YesToAll});
    // No answers item 0 and Yes to all answers item 1 and sets YesToAll, so items 2 and 3 are
    // answered without a box: two boxes for four items.
    EXPECT_EQ(runSeries(4), (std::vector<int16_t>{AnswerNo, AnswerYes, AnswerYes, AnswerYes}));
    EXPECT_EQ(log().size(), 2u);
    seam::scriptMessages({Press::NoToAll});
    // No to all on the first item answers all three, so only one more box is logged, three in
    // total.
    EXPECT_EQ(runSeries(3), (std::vector<int16_t>{AnswerNo, AnswerNo, AnswerNo}));
    EXPECT_EQ(log().size(), 3u);
    EXPECT_EQ(YesToAll, 0);
    EXPECT_EQ(NoToAll, 0);
    // The service itself never clears them.
    seam::scriptMessages({Press::NoToAll, Press::Ok});
    MsgAskNoToAll1(12734, QStringLiteral("x"));
    MsgShow(12700);
    // The flag set by No to all survives an unrelated box, so clearing it is left to the caller.
    EXPECT_EQ(NoToAll, -1);
}

TEST_F(Messages, AskOnceRemembersUntilForgotten) {
    seam::scriptMessages({Press::No, Press::Yes});
    EXPECT_EQ(MsgAskOnce(12713), AnswerNo);
    // The second call is answered from the remembered No without a box, which leaves the scripted
    // Yes unused until after MsgForgetAnswer.
    EXPECT_EQ(MsgAskOnce(12713), AnswerNo);
    EXPECT_EQ(log().size(), 1u);
    MsgForgetAnswer();
    EXPECT_EQ(MsgAskOnce(12713), AnswerYes);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(Messages, DefaultToNoPutsEnterOnNo) {
    seam::scriptMessages({Press::Enter});
    EXPECT_EQ(MsgAskYesNoDefNo(12700), AnswerNo);
    // The DefNo call sets DefaultToNo for its box, and showing the box resets it to 0.
    EXPECT_EQ(DefaultToNo, 0);
    // Consumed by the next box even without a No button.
    DefaultToNo = -1;
    seam::scriptMessages({Press::Enter});
    MsgShow(12700);
    EXPECT_EQ(DefaultToNo, 0);
    seam::scriptMessages({Press::Enter});
    // With the flag consumed by the OK box, Enter in a later question picks the default Yes again.
    EXPECT_EQ(MsgAskYesNo(12700), AnswerYes);
}

TEST_F(Messages, TypingOnOkAnswersCancel) {
    // No responder is set because the box is built and driven directly here, without the service.
    seam::setDialogResponder(nullptr);
    MessageBoxState.Style = msgstyle::Ok;
    MessageBoxState.Text = QStringLiteral("t");
    FmMessage box;
    box.dlgLoad();
    box.show();
    box.BtOk->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(box.BtOk, &key);
    // A printable key on an OK box answers Cancel rather than OK.
    EXPECT_EQ(box.answer(), AnswerCancel);
    box.dlgUnload();
}

TEST_F(Messages, AccessKeysSelectTheirButtons) {
    struct Case {
        int16_t style;
        Qt::Key key;
        const char* text;
        int16_t answer;
        int16_t yesToAll;
    } cases[] = {
        {msgstyle::YesNo, Qt::Key_N, "n", AnswerNo, 0},
        {msgstyle::YesNo, Qt::Key_Y, "y", AnswerYes, 0},
        {msgstyle::AllButtons, Qt::Key_A, "a", AnswerYes, -1},
        {msgstyle::AllButtons, Qt::Key_C, "c", AnswerCancel, 0},
        {msgstyle::YesNoCancel, Qt::Key_C, "c", AnswerCancel, 0},
    };
    for (const Case& c : cases) {
        YesToAll = 0;
        MessageBoxState.Style = c.style;
        MessageBoxState.Text = QStringLiteral("t");
        FmMessage box;
        box.dlgLoad();
        box.show();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        // Each key goes to the Yes button, so the answer comes from the access key, not from the
        // focused button.
        QCoreApplication::sendEvent(box.BtYes, &key);
        EXPECT_EQ(box.answer(), c.answer) << c.text;
        // The A key picks Yes to all, which answers Yes and also sets the global flag, so the flag
        // is cleared before each case.
        EXPECT_EQ(YesToAll, c.yesToAll);
        box.dlgUnload();
    }
    YesToAll = 0;
    // Cancel has its access key wherever it shows, and no two buttons of a box share one.
    for (int16_t style : {msgstyle::Ok, int16_t(1), msgstyle::YesNo, msgstyle::YesNoCancel, msgstyle::YesNoNoAllCancel,
                          msgstyle::AllButtons}) {
        MessageBoxState.Style = style;
        FmMessage box;
        box.dlgLoad();
        std::set<QString> keys;
        size_t withKey = 0;
        for (QPushButton* b : box.findChildren<QPushButton*>()) {
            // QKeySequence::mnemonic yields the Alt-key sequence from the & marker in the button
            // text, or an empty sequence when the text has none.
            const QString key = QKeySequence::mnemonic(b->text()).toString();
            if (!b->isVisibleTo(&box) || key.isEmpty()) continue;
            ++withKey;
            keys.insert(key);
        }
        // Equal counts mean no two visible buttons of the box share an access key.
        EXPECT_EQ(keys.size(), withKey) << style;
        if (box.BtCancel->isVisibleTo(&box)) {
            EXPECT_FALSE(QKeySequence::mnemonic(box.BtCancel->text()).isEmpty()) << style;
        }
        box.dlgUnload();
    }
}

// Esc as the user presses it, through the window system to the box the service shows: an OK
// box closes without an answer, a box with Cancel answers Cancel, a Yes/No question waits
// for its answer. An auto-repeat of a key held since before the box opened answers nothing.
TEST_F(Messages, EscapeAnswersCancelWhereTheBoxHasOne) {
    struct Case {
        const char* what;
        std::function<int16_t()> ask;
        int16_t answer;  // after Esc, or after No where Esc leaves the box open
        bool closedByEsc;
    } cases[] = {
        {"OK", [] { MsgShow(txt::MsgTooManyFiles); return MessageBoxState.Answer; }, AnswerNone, true},
        {"Yes/No", [] { return MsgAskYesNo(txt::MsgOverwriteOldestWindow); }, AnswerNo, false},
        {"Data has changed", [] { return MsgAskYesNoCancel(txt::MsgDataChanged); }, AnswerCancel, true},
        {"save the changes", [] { return MsgAskYesNoCancel1(txt::MsgSaveChangesTo, QStringLiteral("a.memlst")); },
         AnswerCancel, true},
        {"No to all", [] { return MsgAskNoToAll1(12733, QStringLiteral("b.memlst")); }, AnswerCancel, true},
        {"overwrite, five buttons", [] { return MsgAskAllButtons1(txt::MsgOverwriteFile, QStringLiteral("c.memlst")); },
         AnswerCancel, true},
        {"OK/Cancel", [] { return MsgAskText(QStringLiteral("Stop?"), 1, 12700); }, AnswerCancel, true},
    };
    // With the seam off, only the key presses sent below can answer each box.
    seam::deactivate();  // the keys below answer the box
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attempts cap the retries at 200 one-millisecond timers, so a box that never becomes
        // active fails at the assertion instead of hanging.
        int attempts = 0;
        bool pressed = false, openAfterRepeat = false, openAfterEsc = false;
        std::function<void()> press = [&] {
            auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget());
            // Keys go to the active window: wait until the box has become it.
            if ((!box || QApplication::activeWindow() != box) && ++attempts < 200) {
                if (box) box->activateWindow();
                QTimer::singleShot(1, press);
                return;
            }
            ASSERT_TRUE(box);
            // The last constructor argument marks the event as an auto-repeat; the box must ignore
            // it, which openAfterRepeat checks.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), true);
            QApplication::sendEvent(box->focusWidget(), &repeat);
            openAfterRepeat = box->isVisible();
            // QTest::keyClick sends the press through the window handle, as the window system
            // would deliver it.
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            pressed = true;
            openAfterEsc = box->isVisible();
            // Boxes that stay open after Esc are answered by clicking No where it shows, otherwise
            // OK; the Yes/No case thus expects AnswerNo.
            if (openAfterEsc) (box->BtNo->isVisible() ? box->BtNo : box->BtOk)->click();
        };
        // The press is queued so it runs inside the event loop that the box's modal wait starts.
        QTimer::singleShot(0, press);
        EXPECT_EQ(c.ask(), c.answer);
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(openAfterRepeat);
        EXPECT_EQ(openAfterEsc, !c.closedByEsc);
        EXPECT_EQ(YesToAll, 0);
        EXPECT_EQ(NoToAll, 0);
        EXPECT_EQ(DialogCount, 0);
    }
}

TEST_F(Messages, MessageFromATimerWaitsForTheOpenQuestion) {
    std::vector<int16_t> order;
    seam::scriptMessages({Press::Yes, Press::Ok});
    // The timer fires while the question waits for its answer, so this message is requested from
    // inside that wait.
    QTimer::singleShot(1, [&] {
        // Runs while the question is open: it must wait for it, then show.
        MsgShowText(QStringLiteral("from timer"), 12700);
        order.push_back(2);
    });
    const int16_t answer = MsgAskText(QStringLiteral("question"), msgstyle::YesNo, 12700);
    order.push_back(1);
    // The question's answer comes from the first scripted press, Yes; the box from the timer takes
    // the second press, Ok, and is logged after the question.
    EXPECT_EQ(answer, AnswerYes);  // not disturbed by the later box
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].text, QStringLiteral("question"));
    EXPECT_EQ(log()[1].text, QStringLiteral("from timer"));
    EXPECT_EQ(log()[1].answer, AnswerOk);
    EXPECT_EQ(MessageBoxState.Showing, 0);
}

TEST_F(Messages, ProgramFailureDoesNotTouchTheBox) {
    // A value of -1 marks a box as showing; the failure report must leave it at -1 and write into
    // the log.
    MessageBoxState.Showing = -1;  // a box is open
    MsgShowVbError(QStringLiteral("DrawScreenWindow"), 7, QStringLiteral("Out of memory"));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].text,
              QStringLiteral("Program Failure: DrawScreenWindow( )\nError = 7\n -> Out of memory"));
    EXPECT_EQ(MessageBoxState.Showing, -1);
    // Reset by hand so the flag does not leak into the next test.
    MessageBoxState.Showing = 0;
}

TEST_F(Messages, UnscriptedBoxIsFlaggedNotHung) {
    // No script is set, so the seam answers with the box's default button, Yes, and flags the box
    // as unscripted instead of blocking.
    MsgAskYesNo(12700);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_TRUE(log()[0].unscripted);
    EXPECT_EQ(log()[0].answer, AnswerYes);
}

// Layout: the box is laid out by its Load; positions in client pixels.
struct Placement {
    const char* name;
    int x;
};
struct LayoutCase {
    int16_t style;
    int width;
    std::vector<Placement> visible;
};

TEST_F(Messages, BoxLayoutPerStyle) {
    // Width is 16 pixels of margin plus 96 per button: 2 buttons give 16 + 2 × 96 = 208, 5 give
    // 496. A single OK box is 200 wide with the button at (200 - 80) / 2 = 60.
    const LayoutCase cases[] = {
        {msgstyle::Ok, 200, {{"BtOk", 60}}},
        {1, 208, {{"BtOk", 16}, {"BtCancel", 112}}},
        {msgstyle::YesNo, 208, {{"BtYes", 16}, {"BtNo", 112}}},
        {msgstyle::YesNoCancel, 304, {{"BtYes", 16}, {"BtNo", 112}, {"BtCancel", 208}}},
        {msgstyle::AllButtons, 496,
         {{"BtYes", 16}, {"BtNo", 112}, {"BtYesAll", 208}, {"BtNoAll", 304}, {"BtCancel", 400}}},
        {msgstyle::YesNoNoAllCancel, 400, {{"BtYes", 16}, {"BtNo", 112}, {"BtNoAll", 208}, {"BtCancel", 304}}},
    };
    for (const LayoutCase& c : cases) {
        MessageBoxState.Style = c.style;
        MessageBoxState.Text = QStringLiteral("Short.");
        FmMessage box;
        box.dlgLoad();
        const int textHeight = box.LbMsg->height();
        // A one-line text must stay below the 32-pixel icon height for the fixed vertical layout
        // checked next.
        ASSERT_LT(textHeight, 32);
        const int top = 32 + 32;
        // Buttons sit at 32 + 32 = 64 from the top, and the box is 64 + 25 button height + 16
        // margin = 105 high.
        EXPECT_EQ(box.size(), QSize(c.width, top + 25 + 16)) << c.style;
        // A short label is centred on the 32-pixel icon row that starts at 16: a 16-pixel text
        // gives (32 - 16) / 2 + 16 = 24.
        EXPECT_EQ(box.LbMsg->y(), (32 - textHeight) / 2 + 16);
        QStringList shown;
        for (QPushButton* b : box.findChildren<QPushButton*>())
            if (b->isVisibleTo(&box)) shown << b->objectName();
        EXPECT_EQ(shown.size(), qsizetype(c.visible.size())) << c.style << shown.join(QLatin1Char(',')).toStdString();
        for (const Placement& p : c.visible) {
            auto* b = box.findChild<QPushButton*>(QLatin1String(p.name));
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->isVisibleTo(&box)) << p.name;
            EXPECT_EQ(b->geometry(), QRect(p.x, top, 80, 25)) << c.style << " " << p.name;
        }
        // The icon shown is chosen from the style bits alone: the question icon when the masked
        // bits match, the exclamation icon otherwise.
        const bool question = (c.style & 0x70) == 0x20;
        EXPECT_EQ(box.ImQuest->isVisibleTo(&box), question);
        EXPECT_EQ(box.ImExcl->isVisibleTo(&box), !question);
        // The box carries no help topic of its own.
        EXPECT_EQ(box.property("helpContextId").toInt(), 0);
        box.dlgUnload();
    }
    EXPECT_EQ(MessageBoxState.Showing, 0);
}

// Under a text wider than the buttons the row keeps its place on the box's middle: OK,
// No and Yes to all are centred; the two-button rows centre their gap; in Yes, No, No to
// all, Cancel the No to all button starts 8 pixels right of the middle. Neighbours sit 16
// pixels apart (buttons 80 wide, so a step of 96).
TEST_F(Messages, ButtonRowKeepsItsPlaceUnderAWideText) {
    struct Case {
        int16_t style;
        std::vector<const char*> row;  // left to right
        int (*firstLeft)(int width);
    };
    const Case cases[] = {
        {msgstyle::Ok, {"BtOk"}, [](int w) { return (w - 80) / 2; }},
        {1, {"BtOk", "BtCancel"}, [](int w) { return (w - 16) / 2 - 80; }},
        {msgstyle::YesNo, {"BtYes", "BtNo"}, [](int w) { return (w - 16) / 2 - 80; }},
        {msgstyle::YesNoCancel, {"BtYes", "BtNo", "BtCancel"}, [](int w) { return (w - 80) / 2 - 96; }},
        {msgstyle::AllButtons, {"BtYes", "BtNo", "BtYesAll", "BtNoAll", "BtCancel"},
         [](int w) { return (w - 80) / 2 - 2 * 96; }},
        {msgstyle::YesNoNoAllCancel, {"BtYes", "BtNo", "BtNoAll", "BtCancel"},
         [](int w) { return (w + 16) / 2 - 2 * 96; }},
    };
    for (const Case& c : cases) {
        MessageBoxState.Style = c.style;
        // 120 characters make the text wider than the widest button row, so the row is placed by
        // the box width.
        MessageBoxState.Text = QString(120, QLatin1Char('x'));
        FmMessage box;
        box.dlgLoad();
        const int width = box.width();
        ASSERT_GT(width, 5 * 96 + 32) << c.style;  // wider than the widest row
        int left = c.firstLeft(width);
        for (const char* name : c.row) {
            auto* b = box.findChild<QPushButton*>(QLatin1String(name));
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->isVisibleTo(&box)) << c.style << " " << name;
            EXPECT_EQ(b->x(), left) << c.style << " " << name << " in " << width;
            left += 96;
        }
        // The first button of the row is the default one.
        EXPECT_TRUE(box.findChild<QPushButton*>(QLatin1String(c.row.front()))->isDefault()) << c.style;
        box.dlgUnload();
    }
}

TEST_F(Messages, LongAndTallTexts) {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    MessageBoxState.Style = msgstyle::Ok;
    MessageBoxState.Text = QString(QStringLiteral("word ")).repeated(400);
    {
        FmMessage box;
        box.dlgLoad();
        // The wrapping width is the screen width less 274: on a 1920-pixel screen the label is
        // 1646 and the box 58 + 1646 + 16 = 1720 wide.
        EXPECT_EQ(box.LbMsg->width(), screenWidth - 274);
        EXPECT_TRUE(box.LbMsg->wordWrap());
        EXPECT_EQ(box.width(), 58 + screenWidth - 274 + 16);
        EXPECT_GT(box.LbMsg->height(), 32);
        EXPECT_EQ(box.LbMsg->y(), 16);
        // Under a text taller than the icon, the label stays at 16 and the icon moves down to be
        // centred on the text's height.
        EXPECT_EQ(box.ImExcl->y(), (box.LbMsg->height() - 32) / 2 + 16);
        // The buttons follow 32 pixels below the text's own height instead of at the fixed 64.
        EXPECT_EQ(box.BtOk->y(), box.LbMsg->height() + 32);
        EXPECT_EQ(box.height(), box.LbMsg->height() + 32 + 25 + 16);
        box.dlgUnload();
    }
    MessageBoxState.Text = QStringLiteral("1\n2\n3\n4\n5\n6");
    FmMessage tall;
    tall.dlgLoad();
    // Six short lines fit the width, so the text is shown as given without word wrap.
    EXPECT_FALSE(tall.LbMsg->wordWrap());
    EXPECT_EQ(tall.LbMsg->y(), 16);
    EXPECT_EQ(tall.ImExcl->y(), (tall.LbMsg->height() - 32) / 2 + 16);
    tall.dlgUnload();
}

TEST_F(Messages, OutsideTextIsShownPlain) {
    MessageBoxState.Style = msgstyle::Ok;
    MessageBoxState.Text = QStringLiteral("<b>file</b>.png");
    FmMessage box;
    box.dlgLoad();
    // Plain format keeps tags in file names from being drawn as rich text.
    EXPECT_EQ(box.LbMsg->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.LbMsg->text(), QStringLiteral("<b>file</b>.png"));
    box.dlgUnload();
}

// A screen reader meets a box by its title, or by its text where the title is empty (as
// the shipped string table leaves it), and finds the buttons the box shows and no other.
// A button it finds answers the box when pressed through it.
TEST_F(Messages, ScreenReadersReadTheBoxByItsTitleOrTextAndFindOnlyItsButtons) {
    struct Case {
        int16_t style;
        const char* title;
        const char* text;
        std::vector<QString> buttons;  // left to right; the last one is pressed
        int16_t answer;
    } cases[] = {
        {msgstyle::Ok, "", "Invalid IP Address.", {"OK"}, AnswerOk},
        {1, "", "Stop?", {"OK", "Cancel"}, AnswerCancel},
        {msgstyle::YesNo, "Lumivo", "Delete a.memlst?", {"Yes", "No"}, AnswerNo},
        {msgstyle::YesNoCancel, "", "Data has changed.\nDo you want to save?", {"Yes", "No", "Cancel"}, AnswerCancel},
        {msgstyle::YesNoNoAllCancel, "", "Delete b.memlst?", {"Yes", "No", "No to All", "Cancel"}, AnswerCancel},
        {msgstyle::AllButtons, "", "c.memlst Exists Overwrite?", {"Yes", "No", "Yes to All", "No to All", "Cancel"},
         AnswerCancel},
    };
    // With the seam off, the box stays open until the accessible press below answers it.
    seam::deactivate();  // the box waits for the reader below
    const QString oldTitle = ShellMessageTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The title is global, so the old one is saved and restored after the cases.
        ShellSetMessageTitle(QString::fromUtf8(c.title));
        const QString text = QString::fromUtf8(c.text);
        bool read = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->role(), QAccessible::Dialog);
            // An empty title makes the box's accessible name fall back to the message text.
            EXPECT_EQ(a->text(QAccessible::Name), *c.title ? QString::fromUtf8(c.title) : text);
            // Any control without an accessible name fails the check, and the list of such
            // controls is printed.
            const auto unread = a11y::unnamedControls(box);
            EXPECT_TRUE(unread.empty()) << ::testing::PrintToString(unread);
            std::vector<QString> buttons;
            QAccessibleInterface* last = nullptr;
            // Only push buttons are collected, in child order, so hidden buttons must not appear
            // and labels or icons are skipped.
            for (int i = 0; i < a->childCount(); ++i)
                if (a->child(i)->role() == QAccessible::PushButton) {
                    last = a->child(i);
                    buttons.push_back(last->text(QAccessible::Name));
                }
            EXPECT_EQ(buttons, c.buttons);
            read = true;
            if (!last || !last->actionInterface()) {
                // A button without an action interface cannot be pressed through accessibility, so
                // the default button is pressed directly to keep the loop from waiting.
                box->press(Press::Default);
                return;
            }
            last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());  // an animated click
            // Hang guard only: the press answers long before.
            QTimer::singleShot(10000, box, [box] { box->press(Press::Default); });
        });
        EXPECT_EQ(MsgAskText(text, c.style, 12700), c.answer);
        EXPECT_TRUE(read);
    }
    ShellSetMessageTitle(oldTitle);
    // Pressing a to-all button through the reader sets the global flags, so they are cleared for
    // the tests that follow.
    YesToAll = NoToAll = 0;
}

}  // namespace
