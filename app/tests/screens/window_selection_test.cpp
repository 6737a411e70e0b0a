// The window selection dialog over real screen windows: what it selects when it opens,
// its buttons, and what it leaves in SelectedWindows however it closes.
#include "screens/window_selection.h"
#include "screens_test_support.h"
#include "text_ids.h"
#include "accessible_walk.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

// Each test starts with three fetched-screen windows whose pictures differ by seed (0, 1, 2).
// SelectedWindows holds a count in slot 0 and window indices from slot 1 on, and it starts out
// full so that a test can see the dialog empty it.
class WindowSelection : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (int k = 0; k < 3; ++k) w[k] = openWindow(scrtest::testPicture(120, 80, unsigned(k)));
        // Listed oldest first, as a caller may order them.
        SelectedWindows[0] = 3;
        for (int k = 0; k < 3; ++k) SelectedWindows[size_t(k + 1)] = w[k];
        // Both are reset to 0 before every test, and each case below sets the ones it needs.
        SelectMode = 0;
        SelectPreset = 0;
    }
    // Shows the dialog; the responder sees it filled and closes it; returns the result.
    int16_t show(const std::function<void(FmSelectWindow*)>& respond) {
        // Stays false if the dialog never reached the responder, so the check after the modal call
        // fails instead of the test passing without having looked at the dialog.
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            respond(static_cast<FmSelectWindow*>(d));
            ran = true;
        });
        FmSelectWindow form;
        const int16_t result = DlgShowModal(&form);
        // Cleared once the modal call returns, so a later dialog is not answered by this lambda,
        // which holds references to locals of this call.
        seam::setDialogResponder({});
        EXPECT_TRUE(ran) << "the dialog did not open";
        return result;
    }
    // Copies slots 1 to count. For example, count 3 with slots w0, w1, w2 gives {w0, w1, w2}, and
    // count 0 gives an empty vector.
    static std::vector<int16_t> selected() {
        return {SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + SelectedWindows[0]};
    }
    static std::vector<bool> marks(FmSelectWindow* d) {
        std::vector<bool> out;
        // One flag per list row, in row order, so it lines up with w[0..2].
        for (int row = 0; row < d->LxWin->count(); ++row) out.push_back(d->LxWin->item(row)->isSelected());
        return out;
    }
    int16_t w[3]{};
};

TEST_F(WindowSelection, OpensWithThePresetSelectedAndOkReturnsTheChosen) {
    WinSetActive(w[1]);
    QApplication::processEvents();
    // Stops here if activation has not taken effect by the time the dialog opens. With
    // SelectPreset 0, the active window's row is the one that must be marked and current.
    ASSERT_EQ(WinActiveIndex(), w[1]);
    const int16_t result = show([&](FmSelectWindow* d) {
        ASSERT_EQ(d->LxWin->count(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(d->LxWin->item(k)->text(), WinCaptionOf(w[k]));
            EXPECT_EQ(d->LxWin->item(k)->data(Qt::UserRole).toInt(), w[k]);
        }
        EXPECT_EQ(marks(d), (std::vector<bool>{false, true, false}));
        EXPECT_EQ(d->LxWin->currentRow(), 1);
        EXPECT_EQ(d->windowTitle(), "Window Selection");
        EXPECT_EQ(SelectedWindows[0], 0);  // any way out but OK leaves it empty
        d->BtOk->click();
    });
    // OK gives 0; the Cancel cases below give 1.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(selected(), (std::vector<int16_t>{w[1]}));
}

TEST_F(WindowSelection, PresetsAndButtonStates) {
    struct Case {
        int16_t preset;  // -1 changed windows; 999 a window not listed
        std::vector<bool> marked;
        bool ok, all, clear;
    };
    // With w0 and w2 marked as changed, preset -1 marks rows 0 and 2, while 999 marks nothing. OK
    // and Clear are enabled only while a row is marked, and All only while a row is unmarked.
    WinSetModified(true, w[0]);
    WinSetModified(true, w[2]);
    const Case cases[] = {
        {-1, {true, false, true}, true, true, true},
        {999, {false, false, false}, false, true, false},
    };
    for (const Case& c : cases) {
        SelectedWindows[0] = 3;
        for (int k = 0; k < 3; ++k) SelectedWindows[size_t(k + 1)] = w[k];
        SelectPreset = c.preset;
        show([&](FmSelectWindow* d) {
            EXPECT_EQ(marks(d), c.marked) << c.preset;
            EXPECT_EQ(d->LxWin->currentRow(), 0) << c.preset;  // no item is the preset window: the first
            EXPECT_EQ(d->BtOk->isEnabled(), c.ok) << c.preset;
            EXPECT_EQ(d->BtAll->isEnabled(), c.all) << c.preset;
            EXPECT_EQ(d->BtClear->isEnabled(), c.clear) << c.preset;
            d->BtAll->click();
            EXPECT_EQ(marks(d), (std::vector<bool>{true, true, true}));
            EXPECT_FALSE(d->BtAll->isEnabled());
            EXPECT_TRUE(d->BtOk->isEnabled());
            d->BtClear->click();
            EXPECT_FALSE(d->BtOk->isEnabled());
            EXPECT_FALSE(d->BtClear->isEnabled());
            EXPECT_TRUE(d->BtAll->isEnabled());
            d->BtCancel->click();
        });
        // Cancel leaves the count at 0 whatever was marked when the dialog opened.
        EXPECT_EQ(SelectedWindows[0], 0) << c.preset;
    }
}

TEST_F(WindowSelection, CancelEscAndInsertWhereThePreviewAllowsIt) {
    struct Case {
        int16_t mode;
        std::function<void(FmSelectWindow*)> close;
        int16_t result;
        std::vector<int16_t> chosen;
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m) {
        return [k, m](FmSelectWindow* d) {
            QKeyEvent press(QEvent::KeyPress, k, m);
            QApplication::sendEvent(d->LxWin, &press);
            // Skipped when the key already closed the dialog, so Cancel is clicked only after a
            // key that was ignored.
            if (d->isVisible()) d->BtCancel->click();  // the key did nothing
        };
    };
    const Case cases[] = {
        {0, [](FmSelectWindow* d) { d->BtCancel->click(); }, 1, {}},
        {0, key(Qt::Key_Escape, Qt::NoModifier), 1, {}},
        {2, key(Qt::Key_Insert, Qt::NoModifier), 0, {w[0], w[2]}},
        {2, key(Qt::Key_Insert, Qt::ShiftModifier), 1, {}},
        {0, key(Qt::Key_Insert, Qt::NoModifier), 1, {}},
    };
    for (const Case& c : cases) {
        SelectedWindows[0] = 3;
        for (int k = 0; k < 3; ++k) SelectedWindows[size_t(k + 1)] = w[k];
        SelectMode = c.mode;
        // Preset w0 marks row 0, and the responder also marks row 2. A close that counts as OK
        // therefore yields {w0, w2}, as Insert does in mode 2; Shift+Insert, and Insert in mode 0,
        // fall through to Cancel.
        SelectPreset = w[0];
        const int16_t result = show([&](FmSelectWindow* d) {
            d->LxWin->item(2)->setSelected(true);
            c.close(d);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(selected(), c.chosen);
    }
}

TEST_F(WindowSelection, OutputSelectionAsksOnlyForMoreThanOneAndCancelEmptiesIt) {
    bool asked = false;
    seam::setDialogResponder([&](QDialog* d) {
        asked = true;
        static_cast<FmSelectWindow*>(d)->BtCancel->click();
    });
    // With three windows open the dialog is shown; its Cancel leaves the selection empty.
    WinSelectForOutput(3, 0, true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(SelectedWindows[0], 0);
    WinCloseWindow(w[0]);
    WinCloseWindow(w[1]);
    QApplication::processEvents();
    asked = false;
    // With only w[2] left, no dialog opens and that window is selected directly.
    WinSelectForOutput(3, 0, true);
    seam::setDialogResponder({});
    EXPECT_FALSE(asked);
    EXPECT_EQ(selected(), (std::vector<int16_t>{w[2]}));
}

// A screen reader finds the list of windows named, and every button.
TEST_F(WindowSelection, TheListAndItsButtonsAreNamed) {
    bool walked = false;
    show([&](FmSelectWindow* d) {
        // The list of controls without a name is printed on failure, so the message says which one
        // lacks it.
        const auto unnamed = a11y::unnamedControls(d);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        EXPECT_EQ(a11y::nameOf(d->LxWin), LangGetString(txt::WindowSelectionTitle));
        walked = true;
        d->BtCancel->click();
    });
    EXPECT_TRUE(walked);
}

}  // namespace
