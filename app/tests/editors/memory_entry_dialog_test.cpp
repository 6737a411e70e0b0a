// The memory entry dialog, offscreen: a click on OK that the field being left refused
// leaves nothing behind that would stop the next confirmation.
#include "editors/memory_entry_dialog.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class MemoryEntryDialog : public EditorTest {
protected:
    void TearDown() override {
        seam::setDialogResponder({});
        EditorTest::TearDown();
    }
};

TEST_F(MemoryEntryDialog, EnterConfirmsAfterAClickOnOkThatARefusedFieldStopped) {
    // How the refused click ends: its release may be taken by the message box, or made
    // beside the button; either way no click reaches OK.
    enum class Release { Lost, Beside };
    for (Release release : {Release::Lost, Release::Beside}) {
        SCOPED_TRACE(int(release));
        MemoryItemType m;
        m.Used = true;
        m.ItemNumber = 7;
        m.Frequency = 100e6;
        m.Demodulation = 1;
        m.Bandwidth = 8;
        MemoryItemEdit = m;
        fmEditorMemoryListProp dialog;
        bool shown = false;
        seam::setDialogResponder([&](QDialog* d) {
            if (d != &dialog) return;
            shown = true;
            QApplication::setActiveWindow(&dialog);
            dialog.TbFrequency->setFocus();
            dialog.TbFrequency->setText("x");
            QTest::mousePress(dialog.BtOk, Qt::LeftButton);
            if (release == Release::Beside) QTest::mouseRelease(dialog.BtOk, Qt::LeftButton, {}, QPoint(-4, -4));
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Only numeric input allowed in this field")));
            ASSERT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), dialog.TbFrequency);

            dialog.TbFrequency->selectAll();
            QTest::keyClicks(dialog.TbFrequency, "433.5");
            QTest::keyClick(dialog.TbFrequency, Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
            if (dialog.isVisible()) dialog.BtCancel->click();
            if (release == Release::Lost) QTest::mouseRelease(&dialog, Qt::LeftButton);
        });
        DlgShow(&dialog);
        EXPECT_TRUE(shown);
        EXPECT_EQ(MemoryItemEdit.Frequency, 433.5e6);
        EXPECT_TRUE(takeMessages().empty());
    }
}

// Its fields of numbers refuse a stray letter as it is typed; the digits stay and leaving the
// field brings no complaint.
TEST_F(MemoryEntryDialog, NumberFieldsRefuseWhatNoNumberCanHoldAsItIsTyped) {
    MemoryItemType m;
    m.Used = true;
    m.Frequency = 100e6;
    m.DfMeasTime = 1;
    MemoryItemEdit = m;
    fmEditorMemoryListProp dialog;
    int typedInto = 0;
    seam::setDialogResponder([&](QDialog* d) {
        if (d != &dialog) return;
        QApplication::setActiveWindow(&dialog);
        for (QLineEdit* field : {dialog.TbFrequency, dialog.TbSquelchVal, dialog.TbAttennaNumber, dialog.TbDFSquelchVal,
                                 dialog.TbDFMeasurementTime}) {
            SCOPED_TRACE(field->objectName().toStdString());
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, "4x2");
            EXPECT_EQ(field->text(), "42");
            QTest::keyClick(field, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), field);
            ++typedInto;
        }
        EXPECT_TRUE(takeMessages().empty());
        dialog.BtCancel->click();
    });
    DlgShow(&dialog);
    EXPECT_EQ(typedInto, 5);
}

}  // namespace
