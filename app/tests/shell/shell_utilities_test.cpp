// Keyboard hook keys, mouse-wheel forwarding, tracking limits and the shared helpers.
#include "dynlib/dynlib.h"
#include "shell/dialog_stack.h"
#include "shell/keyboard_hook.h"
#include "shell/library_bindings.h"
#include "shell/shell_hooks.h"
#include "shell/test_seam.h"
#include "shell/utilities.h"
#include "entry_spies.h"
#include "oleaut/bstr.h"
#include "shell_test_support.h"
#include "transfer_sim.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The press goes through QApplication::sendEvent, so it is delivered at once and application-level
// event filters see it before the widget's own keyPressEvent; autoRepeat lets a test send a
// held-key repeat.
void sendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent down(QEvent::KeyPress, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(to, &down);
}
// Only a release with no modifiers is sent, with no press of its own; callers pair it with an
// earlier sendKey of the same key.
void releaseKey(QWidget* to, int key) {
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &up);
}

class Hook : public ::testing::Test {
protected:
    // Every test in the fixture starts with the keyboard hook installed and a fresh HelpSpy; shown
    // starts at -1 so a test can check that no help topic was shown at all.
    void SetUp() override {
        PrjHookKeyboard();
        help_ = std::make_unique<HelpSpy>();
        help_->shown = -1;
    }
    // Dropping the spy after each test keeps its counts from carrying into the next one.
    void TearDown() override { help_.reset(); }
    std::unique_ptr<HelpSpy> help_;
};

// Records whether F1 reached the focused control.
class F1Target : public QWidget {
public:
    // Counts the F1 presses that got as far as this widget's handler, that is, the ones nothing
    // before it consumed.
    int f1 = 0;
protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_F1) ++f1;
    }
};

TEST_F(Hook, ShiftF1StartsWhatsThisAndPlainF1GoesOn) {
    F1Target w;
    sendKey(&w, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(&w, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(help_->whatsThisCount, 1);
    EXPECT_EQ(w.f1, 0);  // swallowed
    releaseKey(&w, Qt::Key_Shift);
    sendKey(&w, Qt::Key_F1);
    EXPECT_EQ(help_->whatsThisCount, 1);  // the release cleared the Shift state
    EXPECT_EQ(w.f1, 1);
    sendKey(&w, Qt::Key_F1, Qt::NoModifier, true);  // auto-repeat does nothing of ours
    EXPECT_EQ(help_->whatsThisCount, 1);
}

TEST_F(Hook, F1OnAMenuOutsideTheMainWindowsBarGoesOn) {
    // Only the main window's menus have topics; any other popup lets F1 pass.
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open"));
    // The menu must be the active popup, because that is the situation under test; the ASSERT
    // stops the test if the platform did not open it.
    menu.popup(QPoint(10, 10));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    // With a highlighted item, F1 has an action it could look up, yet shown must stay -1.
    menu.setActiveAction(open);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&menu, &down);
    EXPECT_EQ(help_->shown, -1);
    menu.close();
}

TEST_F(Hook, EscapeWithoutADialogDoesNothing) {
    // Emptying the dialog stack first makes DialogCount start at 0, so a 0 afterwards shows that
    // Escape neither opened nor counted anything.
    DlgReset();
    QWidget w;
    sendKey(&w, Qt::Key_Escape);
    EXPECT_EQ(DialogCount, 0);
}

class WheelForm : public QWidget {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the method reachable by name through the meta-object system; the body only
    // records its arguments and counts the calls.
    Q_INVOKABLE void MouseWheel(int keys, int delta, int x, int y) {
        calls++;
        lastKeys = keys;
        lastDelta = delta;
        lastX = x;
        lastY = y;
    }
    // calls counts every forwarded turn, so a second hook installation or a turn forwarded after
    // unhooking would show up as an extra call.
    int calls = 0, lastKeys = 0, lastDelta = 0, lastX = 0, lastY = 0;
};

TEST(MouseWheel, ForwardsTurnsOverTheHookedForm) {
    WheelForm form;
    form.setGeometry(100, 100, 300, 200);
    form.show();
    // The form's showing and activation are handled within this test: queued for a form already
    // gone, they would take the activation from a later test's windows.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    MwHook(&form);
    MwHook(&form);  // hooking twice installs once
    // The point is the form's (10,10) in screen coordinates; with the form placed at 100,100 it
    // lies well inside the 300x200 geometry.
    const QPointF inside = QPointF(form.mapToGlobal(QPoint(10, 10)));
    QWheelEvent turn(QPointF(10, 10), inside, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &turn);
    EXPECT_EQ(form.calls, 1);
    EXPECT_EQ(form.lastDelta, -120);
    EXPECT_EQ(form.lastKeys, 0x8);
    // Only X is checked, and against the screen position rather than the event's local 10, so the
    // forwarded coordinates are global.
    EXPECT_EQ(form.lastX, int(inside.x()));

    // The event is still sent to the form itself; only its global position changes, so forwarding
    // depends on where the pointer is on screen, not on which widget receives the event.
    const QPointF outside(5000, 5000);
    QWheelEvent away(QPointF(10, 10), outside, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &away);
    EXPECT_EQ(form.calls, 1);

    MwUnhook(&form);
    // The same turn that was forwarded before must not reach MouseWheel once the hook is removed.
    QApplication::sendEvent(&form, &turn);
    EXPECT_EQ(form.calls, 1);
}

TEST(TrackingLimits, SubclassAndRestore) {
    QWidget w;
    w.setMinimumSize(10, 10);
    MinSizeSubclass.MinWidth = 300;
    MinSizeSubclass.MinHeight = 200;
    MinSizeSubclass.MaxWidth = 800;
    MinSizeSubclass.MaxHeight = 600;
    // The limits come from the shared MinSizeSubclass values set just above, not from arguments,
    // so they must be set before this call.
    GnlSubclassMinSize(&w);
    EXPECT_EQ(w.minimumSize(), QSize(300, 200));
    EXPECT_EQ(w.maximumSize(), QSize(800, 600));
    GnlUnsubclass(&w);
    // Restoring brings back the widget's own 10x10 minimum that was in place before the limits
    // were applied.
    EXPECT_EQ(w.minimumSize(), QSize(10, 10));
    GnlUnsubclass(&w);  // a second restore does nothing
    EXPECT_EQ(w.minimumSize(), QSize(10, 10));
}

TEST(Helpers, NumericTextTable) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {{" 1.5e-3 ", true}, {"", false},      {"   ", false}, {"1,000", true}, {"12abc", true},
                 {"abc", false},     {"-", false},     {"- 5", true},   {"e5", true},    {"x5", false}};
    // Text counts as numeric when a number can be read from its start: trailing junk ("12abc"), a
    // space after the sign ("- 5") and a thousands comma pass, while empty, blank, a lone sign and
    // a leading letter other than e fail.
    for (const Case& c : cases) EXPECT_EQ(GnlIsNumericText(QString::fromLatin1(c.text)), c.numeric) << c.text;
}

TEST(Helpers, ArithmeticTable) {
    EXPECT_EQ(GnlMulDiv(10, 3, 0), 1);
    EXPECT_EQ(GnlMulDiv(0, 3, 0), 0);  // the cap at a holds for a zero divisor too
    EXPECT_EQ(GnlMulDiv(10, 0, 5), 1);
    EXPECT_EQ(GnlMulDiv(2, 10, 3), 2);
    // 100*3/4 = 75 is the plain case; the surrounding cases pin the results for a zero divisor, a
    // zero factor and a result capped at a.
    EXPECT_EQ(GnlMulDiv(100, 3, 4), 75);
    EXPECT_EQ(GnlMulDiv(100000, 100000, 200000), 50000);  // the product does not fit 32 bits
    EXPECT_EQ(GnlRoundUpTo(10, 4), 12);
    EXPECT_EQ(GnlRoundUpTo(8, 4), 8);
    EXPECT_EQ(GnlRoundUpTo(12, 4), 16);
    // A zero step and the NoValueMarker input are both returned unchanged, so no division by zero
    // happens and the marker is not rounded as if it were a number.
    EXPECT_EQ(GnlRoundUpTo(7, 0), 7);
    EXPECT_EQ(GnlRoundUpTo(NoValueMarker, 4), NoValueMarker);
    // The exponent is a multiple of 3 and the sign is ignored: 1234 gives 3, -0.002 gives -3, 999
    // stays 0, and both 0 and 1e-30 give 0.
    EXPECT_EQ(GnlEngExponent(0), 0);
    EXPECT_EQ(GnlEngExponent(1234.0), 3);
    EXPECT_EQ(GnlEngExponent(-0.002), -3);
    EXPECT_EQ(GnlEngExponent(999.0), 0);
    EXPECT_EQ(GnlEngExponent(1e-30), 0);
    EXPECT_EQ(GnlClampDouble(5, 10, 1), 1);
    EXPECT_EQ(GnlClampLong(5, 10, 1), 10);
    EXPECT_EQ(GnlClampDouble(5, 1, 10), 5);
    EXPECT_TRUE(GnlInRangeInt(3, 3, 4));
    int16_t a = 1, b = 2;
    GnlSwapInt(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_FLOAT_EQ(GnlInchToMm(1), 25.4f);
    EXPECT_EQ(FrmKindMaxCount(2), 100);
    EXPECT_EQ(FrmKindMaxCount(3), 0);
}

TEST(Helpers, LeadingNumbersNeverOverflow) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12},     {" - 3 . 5", -3.5}, {"1e3", 1000},   {"1.5E+2x", 150}, {"&HFF", 255},
                 {"&HFFFF", -1},    {"&O17", 15},       {"abc", 0},      {"", 0},          {"1e99999", 0},
                 {"2d2", 200},      {".5", 0.5}};
    for (const Case& c : cases) EXPECT_EQ(GnlVal(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(GnlIntFromText(QStringLiteral("32767")), int16_t(32767));
    // The int16 result is empty once the value passes 32767, instead of wrapping; "2.5" gives 2.
    EXPECT_FALSE(GnlIntFromText(QStringLiteral("32768")).has_value());
    EXPECT_EQ(GnlIntFromText(QStringLiteral("2.5")), int16_t(2));
    EXPECT_FALSE(GnlLongFromText(QStringLiteral("99999999999999999999")).has_value());
    // The expected value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int before it is negated.
    EXPECT_EQ(GnlLongFromText(QStringLiteral("-2147483648")), int32_t(-2147483647 - 1));
}

// A library's UTF-16 text reads as Qt's UTF-16 decoder reads it, a byte-order mark in front
// included; texts without one are taken unit by unit.
TEST(Helpers, LibraryTextsReadAsTheDecoderReadsThem) {
    // The cases cover empty text, plain and non-ASCII text, a leading byte-order mark, a swapped
    // one, a mark inside the text, and a lone high or low surrogate.
    const std::u16string texts[] = {u"", u"Memory_0005", u"caf\u00e9 \u20ac", u"\uFEFFmarked", u"\uFFFEswapped",
                                    u"in\uFEFFside", std::u16string{u'a', char16_t(0xD800), u'b'},
                                    std::u16string{char16_t(0xDC00)}};
    for (const std::u16string& text : texts) {
        // The expected text comes from Qt's own decoder, so each case only requires the helper to
        // agree with fromUtf16, null or empty included.
        const QString expected = QString::fromUtf16(text.data(), qsizetype(text.size()));
        const QString got = libs::takeUtf16(oleaut::allocUtf16(text));
        EXPECT_EQ(got, expected) << got.size() << " " << expected.size();
        EXPECT_EQ(got.isNull(), expected.isNull());
    }
    EXPECT_TRUE(libs::takeUtf16(nullptr).isNull());

    // Read into a text: the same text is kept as it is, any other one taken as above.
    for (const std::u16string& text : texts) {
        const QString expected = QString::fromUtf16(text.data(), qsizetype(text.size()));
        // units copies the code units one to one, without the decoder's mark handling, so for
        // texts that start with a mark it differs from expected.
        const QString units(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
        for (const QString& before : {QString(), QString(""), units, QStringLiteral("other")}) {
            QString target = before;
            // held records the target's buffer; when the target already equals the result,
            // takeUtf16Into must leave that same buffer in place instead of assigning a new one.
            const QChar* held = target.constData();
            libs::takeUtf16Into(target, oleaut::allocUtf16(text));
            EXPECT_EQ(target, expected);
            EXPECT_EQ(target.isNull(), expected.isNull());
            if (!before.isNull() && before == expected) {
                EXPECT_EQ(target.constData(), held);
            }
        }
    }
    QString target = QStringLiteral("kept?");
    // A null source leaves the target null, whatever it held before.
    libs::takeUtf16Into(target, nullptr);
    EXPECT_TRUE(target.isNull());
}

TEST(Helpers, BytesChecksAndForms) {
    EXPECT_EQ(GnlJoinBytes("ab", "c"), QByteArray("abc"));
    QByteArray buf("xyz");
    // Resizing to 0 empties the buffer; growing it to 4 afterwards must report a length of 4.
    GnlResizeBytes(buf, 0);
    EXPECT_TRUE(buf.isEmpty());
    GnlResizeBytes(buf, 4);
    EXPECT_EQ(GnlArrayLength(buf), 4);
    QCheckBox box;
    GnlSetCheck(&box, true);
    EXPECT_TRUE(GnlGetCheck(&box));
    QWidget form;
    form.setProperty("Tag", QStringLiteral("42 windows"));
    // The Tag's leading number is read the way GnlVal reads one, so "42 windows" gives 42, while
    // 999999 gives 0 rather than a cut-down value.
    EXPECT_EQ(FrmTagValue(&form), 42);
    form.setProperty("Tag", QStringLiteral("999999"));
    EXPECT_EQ(FrmTagValue(&form), 0);
    EXPECT_TRUE(FrmFontSizeUp(&form));
    EXPECT_TRUE(FrmFontSizeDown(&form));
}

TEST(Helpers, GlobalFreeClearsTheHandle) {
    using AllocFn = int16_t (*)(uint32_t*, int32_t, int16_t);
    // The allocator is bound at run time from the real support library; without that library the
    // test is skipped instead of failing.
    auto alloc = dynlib::bind<AllocFn>("libFennick.so", "GenElemsAllocDbl");
    if (!alloc) GTEST_SKIP() << "libFennick.so not built";
    uint32_t h = 0;
    ASSERT_EQ(alloc(&h, 16, 0), 0);
    ASSERT_NE(h, 0u);
    // GnlGlobalFree takes the handle by reference and zeroes it, which lets the second call below
    // see a cleared handle.
    GnlGlobalFree(h);
    EXPECT_EQ(h, 0u);
    GnlGlobalFree(h);  // a cleared handle is left alone
    EXPECT_EQ(h, 0u);
}

// A file goes to the trash of the test's own home; where the trash cannot take it, the user is
// told why and the file stays. Boxes are answered by the seam from before the call: a real
// box would wait for a user.
TEST(Helpers, RecycleAndFolderDialog) {
    trftest::OwnTrash trash;  // beside the file: one file system, so the move is a rename
    const QString path = trash.filePath(QStringLiteral("gone.txt"));
    auto make = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(make(path));
    seam::activate();
    // The seam answers each box from this script; after a successful recycle the log stays empty,
    // so no box was shown at all.
    seam::scriptMessages({seam::Press::Ok});
    EXPECT_TRUE(GnlRecycleFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(trash.filePath(QStringLiteral("Trash/files/gone.txt"))));
    EXPECT_TRUE(seam::messageLog().empty());
    // A file where the trash folder belongs.
    EXPECT_TRUE(make(path));
    EXPECT_TRUE(QDir(trash.filePath(QStringLiteral("Trash"))).removeRecursively());
    // A plain file named Trash stands where the trash folder belongs, so the move fails and the
    // file must stay where it was.
    EXPECT_TRUE(make(trash.filePath(QStringLiteral("Trash"))));
    EXPECT_FALSE(GnlRecycleFile(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(seam::messageLog().size(), 1u);
    for (const seam::ShownMessage& m : seam::messageLog()) {
        EXPECT_FALSE(m.unscripted);
        EXPECT_EQ(m.text, trash.filePath(QStringLiteral("Trash")) + QStringLiteral(" is not a folder."));
    }

    // The scripted folder answers are used in order; the empty second answer comes back from the
    // dialog as an empty result.
    seam::scriptFolders({QStringLiteral("/data/lists"), QString()});
    EXPECT_EQ(GnlBrowseForFolder(nullptr, QStringLiteral("t"), QStringLiteral("/")), QStringLiteral("/data/lists"));
    EXPECT_EQ(GnlBrowseForFolder(nullptr, QStringLiteral("t"), QStringLiteral("/")), QString());
    // Turning the seam off stops later tests from drawing on this test's script.
    seam::deactivate();
}

}  // namespace

#include "shell_utilities_test.moc"
