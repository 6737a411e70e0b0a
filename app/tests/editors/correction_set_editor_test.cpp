// The correction set editor, offscreen, driven through the dialog seam: azimuth lists, cell
// checks, keys and wheel in the three grids, the table and header checks, and sets saved to
// disk as the list library itself reads them back.
#include "editors/correction_set_editor.h"
#include "editors/editor_window.h"
#include "editors/list_library.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "shell/file_menu.h"
#include "offscreen_editor.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cstring>

namespace {

using seam::Press;
using Ed = FmEditorCorrectionSet;

// AzimuthParse returns whether the text parsed and sets the count. Values are clamped to ±360, a
// decimal comma is accepted and blanks around values are dropped. An empty text gives 0 values,
// while an empty value between separators, or a foreign separator, fails with count 0.
TEST(CorrectionSetAzimuth, ParsesClampsAndFormatsLists) {
    struct Case {
        const char* text;
        bool ok;
        int16_t count;
        const char* formatted;
    };
    const Case cases[] = {
        {"10|20,5| 30", true, 3, "10.00 | 20.50 | 30.00"},
        {"400", true, 1, "360.00"},
        {"-1e4", true, 1, "-360.00"},
        {" 1.5 ", true, 1, "1.50"},
        {"0|-0,25|359.994", true, 3, "0.00 | -0.25 | 359.99"},
        {"", true, 0, ""},
        {"10|x", false, 0, nullptr},
        {"10|", false, 0, nullptr},
        {"|10", false, 0, nullptr},
        {"10 | | 20", false, 0, nullptr},
        {"10;20", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // values and count start as non-empty and -1, so the test sees that the parse overwrites
        // both.
        std::vector<double> values = {7, 7};
        int16_t count = -1;
        EXPECT_EQ(AzimuthParse(values, c.text, "|", count), c.ok);
        EXPECT_EQ(count, c.count);
        if (c.ok) {
            // The formatted list is checked only after a successful parse. Values get two decimals
            // and are joined by " | "; 359.994 gives "359.99".
            EXPECT_EQ(AzimuthFormat(values), c.formatted);
        }
    }
    // An empty list formats as an empty text.
    EXPECT_EQ(AzimuthFormat({}), "");
}

// A record layout the library reads and writes, as the editor declares it.
const oleaut::RecordInfo kKFactorRecord = {"CorrSet_KFactorType", sizeof(CorrSet_KFactorType), nullptr, 0};
// Like the K factor record, the omni phase record declares no fields.
const oleaut::RecordInfo kOmniPhaseRecord = {"CorrSet_OmniPhaseType", sizeof(CorrSet_OmniPhaseType), nullptr, 0};
// The azimuth record declares its single array field at the offset of values. Reading that array
// through oleaut::element depends on this field being declared.
const oleaut::RecordField kAzimuthFields[] = {{offsetof(CorrSet_AzimType, values), oleaut::FieldKind::Array}};
const oleaut::RecordInfo kAzimuthRecord = {"CorrSet_AzimType", sizeof(CorrSet_AzimType), kAzimuthFields, 1};

// What the list library reads from a set file on its own.
struct LibrarySet {
    CorrSetHeader header;
    CorrSetRecords kfactor{kKFactorRecord}, omni{kOmniPhaseRecord}, azimuth{kAzimuthRecord};
    int16_t nK = -1, nO = -1, nA = -1;

    // The path is passed as Latin-1 through a pointer to the char pointer. The && chain stops at
    // the first failing call and returns false, leaving the later tables unread.
    bool load(const QString& path) {
        const QByteArray bytes = path.toLatin1();
        const char* p = bytes.constData();
        return LISTLIB_PLAIN(AntCorrLoadFile, &p) == 0 && LISTLIB_PLAIN(AntCorrGetHeader, &header.h) == 0 &&
               LISTLIB_PLAIN(AntCorrGetKFactor, kfactor.slot(), &nK) == 0 &&
               LISTLIB_PLAIN(AntCorrGetOmniphase, omni.slot(), &nO) == 0 &&
               LISTLIB_PLAIN(AntCorrGetAzimuth, azimuth.slot(), &nA) == 0;
    }
    // Each element of record i's array is copied with memcpy, so the element's alignment does not
    // matter.
    std::vector<double> values(uint32_t i) const {
        const auto* r = azimuth.at<CorrSet_AzimType>(i);
        std::vector<double> v(oleaut::elementCount(r->values));
        for (size_t k = 0; k < v.size(); ++k) std::memcpy(&v[k], oleaut::element(r->values, uint32_t(k)), sizeof(double));
        return v;
    }
};

// Fixture that runs the correction set editor offscreen for each test.
class CorrectionSetEditor : public OffscreenEditor<Ed> {
protected:
    CorrectionSetEditor() : OffscreenEditor(filekind::CorrectionSet, OpenEditor<filekind::CorrectionSet>) {}
    // Runs the editor on path ("" for a new set); a window the script left open is closed
    // without saving. viewer gets the table graph View opens.
    void run(const QString& path, std::function<void(Ed*)> script, std::function<void(FmDatasetViewer*)> viewer = {}) {
        OffscreenEditor::run(path, script, {graph(viewer)});
    }
    // The paged grid that shows table g.
    static PagedGrid* grid(Ed* ed, int g) { return ed->grid(g).Grid; }
    // Focuses a table cell (column 0 the frequency) and types into it.
    static void type(Ed* ed, int g, int row, int column, const QString& text) {
        QApplication::setActiveWindow(ed);  // a message box may have taken it
        ed->FocusCell(g, column, row);
        // The keys go to whichever widget FocusCell left with the focus, which is the cell's
        // editor.
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    static void fillRow(Ed* ed, int g, int row, const QStringList& texts) {
        for (int c = 0; c < texts.size(); ++c) type(ed, g, row, c, texts[c]);
        // Moving the focus into the manufacturer box leaves the last cell, which runs its check.
        ed->TbManufacturerName->setFocus();  // leaving runs the last cell's check
    }
    // The grid shows only a page of rows, so the table row is turned into a page row with
    // topRow(). Grid columns sit one to the right of table columns.
    static QString shown(Ed* ed, int g, int row, int column) {
        PagedGrid* p = grid(ed, g);
        return p->text(row - p->topRow(), column + 1);
    }
    // A cell is either a line edit or, where none exists, a memo cell (the multi-line azimuth
    // list).
    static QWidget* cellWidget(Ed* ed, int g, int row, int column) {
        PagedGrid* p = grid(ed, g);
        if (QWidget* w = p->editCell(row - p->topRow(), column + 1)) return w;
        return p->memoCell(row - p->topRow(), column + 1);
    }
    // A set of every table and header field, saved as MixedCase.bin; returns its path.
    QString saveMixedSet() {
        run(QString(), [&](Ed* ed) {
            ed->TbFileName->setText("MixedCase");
            ed->TbAntName->setText("Loop 7");
            ed->TbManufacturerName->setText("Acme Works");
            for (auto [box, text] : {std::pair{ed->TbAntCode, "12"}, {ed->TbStartFreq, "20"}, {ed->TbStopFreq, "3000,5"}})
                box->setText(text);
            fillRow(ed, Ed::KFactor, 0, {"300", "1.25", "-2.5"});
            fillRow(ed, Ed::KFactor, 1, {"100", "10.1", "3.3"});
            fillRow(ed, Ed::OmniPhase, 0, {"60", "-7.25"});
            fillRow(ed, Ed::OmniPhase, 1, {"50", "12.5"});
            fillRow(ed, Ed::Azimuth, 2, {"700", "10|20,5|30"});
            fillRow(ed, Ed::Azimuth, 5, {"400", "1.5 | 2 | 359,5 | 0"});
            seam::scriptFolders({dir.path()});
            ed->BtSave->click();
            // A save without messages also clears the change flag.
            EXPECT_TRUE(messageIds().empty());
            EXPECT_FALSE(EditorDataChanged);
            ed->BtClose->click();
        });
        EXPECT_TRUE(opened);
        // The saved file name gets ".bin" added to the name typed in the file name box.
        EXPECT_EQ(NewCorrectionSetFile, "MixedCase.bin");
        return dir.filePath("MixedCase.bin");
    }
    static void fillHeader(Ed* ed, const QString& name) {
        ed->TbFileName->setText(name);
        ed->TbAntName->setText("Loop 7");
    }
};

// Each case uses its own row, so one case's check cannot affect another. Frequencies show six
// decimals and values two. 123456 is clamped to 99.90 and 400 to 360.00, and "1,5" reads like
// "1.5".
TEST_F(CorrectionSetEditor, CellChecksRewriteClampAndMarkButNeverHoldTheFocus) {
    run(QString(), [&](Ed* ed) {
        struct Case {
            int grid, column;
            const char* typed;
            const char* shown;
        };
        const Case cases[] = {
            {Ed::KFactor, 1, "123456", "99.90"},
            {Ed::KFactor, 0, "100", "100.000000"},
            {Ed::KFactor, 0, "1,5", "1.500000"},
            {Ed::KFactor, 0, "1.5", "1.500000"},
            {Ed::KFactor, 2, "1,5", "1.50"},
            {Ed::OmniPhase, 1, "400", "360.00"},
            {Ed::OmniPhase, 1, "-2.125", "-2.13"},
            {Ed::Azimuth, 1, "10|20,5| 30", "10.00 | 20.50 | 30.00"},
        };
        int row = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            type(ed, c.grid, row, c.column, c.typed);
            // Leaving the cell runs its check and rewrites the text.
            ed->TbAntName->setFocus();
            EXPECT_EQ(shown(ed, c.grid, row, c.column), c.shown);
            // The table keeps the rewritten text, not what was typed.
            EXPECT_EQ(ed->table(c.grid).Rows[size_t(row)].Text[size_t(c.column)], c.shown);
            EXPECT_FALSE(ed->table(c.grid).Rows[size_t(row)].CellError[size_t(c.column)]);
            ++row;
        }
        EXPECT_TRUE(messageIds().empty());

        // No number: the cell turns red, keeps its text, and Down moves on all the same.
        type(ed, Ed::KFactor, 20, 1, "1-2");
        key(Qt::Key_Down);
        EXPECT_EQ(grid(ed, Ed::KFactor)->currentRow(), 21);
        EXPECT_EQ(QApplication::focusWidget(), cellWidget(ed, Ed::KFactor, 21, 1));
        EXPECT_EQ(shown(ed, Ed::KFactor, 20, 1), "1-2");
        EXPECT_TRUE(ed->table(Ed::KFactor).Rows[20].CellError[1]);
        EXPECT_EQ(cellWidget(ed, Ed::KFactor, 20, 1)->palette().color(QPalette::Base), Ed::kErrorColour);
        // CheckCell still finds the kept text bad.
        EXPECT_FALSE(ed->CheckCell(Ed::KFactor, 1, 20));
        EXPECT_TRUE(messageIds().empty());
    });
    EXPECT_TRUE(opened);
}

// Typing into one cell of a free row makes the row used and marks its other two cells. Deleting
// becomes possible and the set counts as changed.
TEST_F(CorrectionSetEditor, ARowPartlyFilledMarksItsEmptyCellsAndClearedIsFreeAgain) {
    run(QString(), [&](Ed* ed) {
        type(ed, Ed::KFactor, 5, 0, "7");
        const GridRow& r = ed->table(Ed::KFactor).Rows[5];
        EXPECT_TRUE(r.Used);
        EXPECT_TRUE(r.CellError[1]);
        EXPECT_TRUE(r.CellError[2]);
        EXPECT_EQ(cellWidget(ed, Ed::KFactor, 5, 2)->palette().color(QPalette::Base), Ed::kErrorColour);
        EXPECT_TRUE(ed->KT_BtDelete->isEnabled());
        EXPECT_TRUE(EditorDataChanged);

        // Two cells typed, then both cleared again.
        type(ed, Ed::KFactor, 5, 1, "3");
        ed->FocusCell(Ed::KFactor, 1, 5);
        // Each cell holds a single character, so one Backspace empties it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        ed->FocusCell(Ed::KFactor, 0, 5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // Once every cell is empty, the row is free again: unmarked, and Delete is disabled.
        EXPECT_FALSE(r.Used);
        EXPECT_EQ(r.CellError, (std::array<bool, 3>{}));
        EXPECT_FALSE(ed->KT_BtDelete->isEnabled());
        // After moving on, the emptied column 1 is no longer shown red.
        ed->FocusCell(Ed::KFactor, 2, 5);
        EXPECT_NE(cellWidget(ed, Ed::KFactor, 5, 1)->palette().color(QPalette::Base), Ed::kErrorColour);
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, MovingKeysPageAndStopAndMultiLineCellsKeepUpAndEnterInside) {
    run(QString(), [&](Ed* ed) {
        PagedGrid* k = grid(ed, Ed::KFactor);
        ed->FocusCell(Ed::KFactor, 1, 19);
        // PageDown moves 20 rows: from row 19 to 39, with the scroll bar at 20.
        key(Qt::Key_PageDown);
        EXPECT_EQ(k->currentRow(), 39);
        EXPECT_EQ(k->scrollBar()->value(), 20);
        ed->FocusCell(Ed::KFactor, 1, 999);
        // Row 999 is the last reachable row, so Down stays on it and keeps the focus in its cell.
        key(Qt::Key_Down);
        EXPECT_EQ(k->currentRow(), 999);
        EXPECT_EQ(QApplication::focusWidget(), cellWidget(ed, Ed::KFactor, 999, 1));

        // A list long enough to wrap in its cell.
        const QString list = "10.00 | 20.00 | 30.00 | 40.00 | 50.00 | 60.00 | 70.00 | 80.00 | 90.00";
        ed->FocusCell(Ed::Azimuth, 1, 3);
        PagedGrid* a = grid(ed, Ed::Azimuth);
        // The azimuth grid shows nine rows at a time.
        EXPECT_EQ(a->visibleRows(), 9);
        auto* memo = qobject_cast<QPlainTextEdit*>(cellWidget(ed, Ed::Azimuth, 3, 1));
        ASSERT_NE(memo, nullptr);
        QTest::keyClicks(memo, list);
        ASSERT_GT(memo->document()->firstBlock().layout()->lineCount(), 1);
        // Up on a wrapped list moves the cursor within the cell instead of to row 2.
        key(Qt::Key_Up);
        EXPECT_EQ(a->currentRow(), 3);
        EXPECT_EQ(QApplication::focusWidget(), memo);
        EXPECT_LT(memo->textCursor().position(), list.size());

        // Enter on the first of the wrapped lines, within a value.
        QTextCursor c = memo->textCursor();
        c.setPosition(1);
        memo->setTextCursor(c);
        // Enter inside the memo commits the list, which is already in its formatted form and stays
        // unchanged, moves to row 4 and inserts no line break.
        key(Qt::Key_Enter);
        EXPECT_EQ(ed->table(Ed::Azimuth).Rows[3].Text[1], "10.00 | 20.00 | 30.00 | 40.00 | 50.00 | 60.00 | 70.00 | 80.00 | 90.00");
        EXPECT_FALSE(ed->table(Ed::Azimuth).Rows[3].CellError[1]);
        EXPECT_EQ(a->currentRow(), 4);
        EXPECT_FALSE(memo->toPlainText().contains('\n'));
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, DeleteAfterScrollingClearsTheFocusedRow) {
    run(QString(), [&](Ed* ed) {
        fillRow(ed, Ed::KFactor, 2, {"20", "1", "2"});
        fillRow(ed, Ed::KFactor, 3, {"30", "3", "4"});
        ed->FocusCell(Ed::KFactor, 1, 2);
        EXPECT_TRUE(ed->KT_BtDelete->isEnabled());
        // After scrolling away and back, Delete must still clear focused row 2 and not some other
        // row.
        grid(ed, Ed::KFactor)->scrollTo(500);
        grid(ed, Ed::KFactor)->scrollTo(0);
        // The flag is reset so the test sees that the delete alone sets it.
        EditorDataChanged = false;
        ed->KT_BtDelete->click();
        EXPECT_TRUE(EditorDataChanged);
        EXPECT_FALSE(ed->table(Ed::KFactor).Rows[2].Used);
        EXPECT_EQ(shown(ed, Ed::KFactor, 2, 0), "");
        EXPECT_EQ(shown(ed, Ed::KFactor, 3, 0), "30.000000");
        EXPECT_EQ(ed->table(Ed::KFactor).Rows[3].Text[2], "4.00");
        EXPECT_FALSE(ed->KT_BtDelete->isEnabled());
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, TheWheelOverTheShownGridPagesItsScrollBar) {
    // The wheel moves the shown grid's bar by 20 per 120 of delta, down for a negative delta. The
    // bar is clamped to 0..980: 7 goes to 0 and 975 to 980. Over the header the wheel leaves the
    // bar alone.
    run(QString(), [&](Ed* ed) {
        ed->CsTab->setCurrentIndex(Ed::OmniPhase);
        QScrollBar* bar = grid(ed, Ed::OmniPhase)->scrollBar();
        QGroupBox* frame = ed->grid(Ed::OmniPhase).Frame;
        const QPoint inside = frame->mapToGlobal(frame->rect().center());
        const QPoint header = ed->TbAntName->mapToGlobal(ed->TbAntName->rect().center());
        struct Case {
            int from;
            int delta;
            bool overGrid;
            int to;
        };
        const Case cases[] = {
            {100, -120, true, 120}, {100, 120, true, 80},   {7, 120, true, 0},
            {975, -120, true, 980}, {100, -120, false, 100}, {100, 120, false, 100},
        };
        for (const Case& c : cases) {
            // from and delta are packed into one number to label the case.
            SCOPED_TRACE(c.from * 1000 + c.delta);
            bar->setValue(c.from);
            const QPoint at = c.overGrid ? inside : header;
            ed->MouseWheel(0, c.delta, at.x(), at.y());
            EXPECT_EQ(bar->value(), c.to);
        }
        EXPECT_EQ(bar->maximum(), 980);
        // The wheel over the omni phase grid never moves the K factor grid.
        EXPECT_EQ(grid(ed, Ed::KFactor)->scrollBar()->value(), 0);
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, TableChecksReportTooFewRowsEqualFrequenciesAndIncompleteRows) {
    run(QString(), [&](Ed* ed) {
        fillHeader(ed, "SET1");
        fillRow(ed, Ed::KFactor, 0, {"100", "1", "2"});
        // Sorting a table with one valid row is refused.
        ed->KT_BtSort->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("You must enter at least 2 valid values")));
        // The message box may have taken the active window.
        QApplication::setActiveWindow(ed);

        // Both frequencies are shown, and read, as 100.000000.
        fillRow(ed, Ed::KFactor, 3, {"100.0000004", "3", "4"});
        fillRow(ed, Ed::KFactor, 1, {"100.0000001", "5", "6"});
        ed->KT_BtSort->click();
        auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].second, Says("Equal frequency at rows %s and %s"));
        EXPECT_EQ(messages[0].second, "Equal frequency at rows 1 and 2");
        QApplication::setActiveWindow(ed);

        // Rows 1 and 2 deleted; row 4's old frequency is free again, now typed in row 5.
        for (int r : {0, 1}) {
            ed->FocusCell(Ed::KFactor, 0, r);
            ed->KT_BtDelete->click();
        }
        fillRow(ed, Ed::KFactor, 4, {"100", "7", "8"});
        ed->FocusCell(Ed::KFactor, 0, 3);
        ed->KT_BtDelete->click();
        fillRow(ed, Ed::KFactor, 6, {"50", "9", "1"});
        ed->KT_BtSort->click();
        EXPECT_TRUE(messageIds().empty());
        EXPECT_EQ(shown(ed, Ed::KFactor, 0, 0), "50.000000");
        EXPECT_EQ(shown(ed, Ed::KFactor, 1, 0), "100.000000");
        EXPECT_EQ(shown(ed, Ed::KFactor, 1, 1), "7.00");
        EXPECT_EQ(shown(ed, Ed::KFactor, 2, 0), "");

        // An incomplete row, scrolled out of sight: reported, and the focus on its empty cell.
        type(ed, Ed::OmniPhase, 240, 0, "12");
        fillRow(ed, Ed::OmniPhase, 2, {"10", "1"});
        fillRow(ed, Ed::OmniPhase, 3, {"11", "1"});
        grid(ed, Ed::OmniPhase)->scrollTo(0);
        ed->OP_BtSort->click();
        messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].second, Says("Error at row %s. All fields must be filled"));
        EXPECT_EQ(messages[0].second, "Error at row 241. All fields must be filled");
        EXPECT_EQ(ed->CsTab->currentIndex(), Ed::OmniPhase);
        EXPECT_EQ(ed->focusWidget(), cellWidget(ed, Ed::OmniPhase, 240, 1));
    });
    EXPECT_TRUE(opened);
}

// View sorts the K factor rows into the grid and calls the viewer while the click is running,
// which sets viewed.
TEST_F(CorrectionSetEditor, ViewSortsTheTableIntoTheGridAndCountsAsAChange) {
    bool viewed = false;
    run(
        QString(),
        [&](Ed* ed) {
            fillHeader(ed, "SET1");
            fillRow(ed, Ed::KFactor, 0, {"300", "3", "-3"});
            fillRow(ed, Ed::KFactor, 4, {"100", "1", "-1"});
            fillRow(ed, Ed::KFactor, 9, {"200", "2", "-2"});
            // The flag is reset so the test sees that View alone sets it.
            EditorDataChanged = false;
            ed->KT_BtView->click();
            EXPECT_TRUE(viewed);
            EXPECT_TRUE(messageIds().empty());
            const char* expected[][3] = {{"100.000000", "1.00", "-1.00"},
                                         {"200.000000", "2.00", "-2.00"},
                                         {"300.000000", "3.00", "-3.00"},
                                         {"", "", ""}};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(shown(ed, Ed::KFactor, r, c), expected[r][c]) << r << "," << c;
            EXPECT_FALSE(ed->table(Ed::KFactor).Rows[9].Used);
            EXPECT_TRUE(EditorDataChanged);
        },
        [&](FmDatasetViewer*) {
            viewed = true;
            // The graph gets two series, and its X range runs from the lowest to the highest
            // frequency, in Hz.
            EXPECT_EQ(GraphTraceSet.SeriesCount, 2);
            EXPECT_EQ(GraphTraceSet.XFirst, 100e6);
            EXPECT_EQ(GraphTraceSet.XLast, 300e6);
        });
    EXPECT_TRUE(opened);
}

// The mixed-case "NoNe" is refused as a file name at save. Two messages are shown, the focus goes
// to the file name box, the table is untouched and nothing is written.
TEST_F(CorrectionSetEditor, HeaderRefusesTheReservedNameAtSaveAndNonNumbersWhenLeft) {
    run(QString(), [&](Ed* ed) {
        fillHeader(ed, "NoNe");
        fillRow(ed, Ed::KFactor, 0, {"300", "3", "-3"});
        fillRow(ed, Ed::KFactor, 1, {"100", "1", "-1"});
        seam::scriptFolders({dir.path()});
        ed->BtSave->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("The chosen %s name is invalid"), Says("You must enter a %s name")));
        EXPECT_EQ(ed->focusWidget(), ed->TbFileName);
        EXPECT_EQ(shown(ed, Ed::KFactor, 0, 0), "300.000000");
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        QApplication::setActiveWindow(ed);

        // Each numeric header box refuses "1-" when Tab leaves it, shows one message and keeps the
        // focus.
        for (QLineEdit* box : {ed->TbAntCode, ed->TbStartFreq, ed->TbStopFreq}) {
            SCOPED_TRACE(box->objectName().toStdString());
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "1-");
            key(Qt::Key_Tab);
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Only numeric input allowed in this field")));
            EXPECT_EQ(QApplication::focusWidget(), box);
            // A valid value is put back, so the box's check passes before the next box is tried.
            box->setText("5");
        }
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, ASavedSetReadsBackThroughTheLibrary) {
    const QString path = saveMixedSet();
    ASSERT_TRUE(QFile::exists(path));
    LibrarySet set;
    ASSERT_TRUE(set.load(path));
    EXPECT_EQ(CorrSetText(set.header.h.antennaName), "Loop 7");
    EXPECT_EQ(CorrSetText(set.header.h.manufacturerName), "Acme Works");
    EXPECT_EQ(set.header.h.antennaCode, 12);
    // Packed to 4 bytes: read by value.
    const double start = set.header.h.startFreq, stop = set.header.h.stopFreq;
    EXPECT_EQ(start, 20e6);
    EXPECT_EQ(stop, 3000.5e6);
    ASSERT_EQ(set.nK, 2);
    // Record 0 has 100e6 although 300 was typed first: saving sorted the rows by frequency.
    const auto* k0 = set.kfactor.at<CorrSet_KFactorType>(0);
    const auto* k1 = set.kfactor.at<CorrSet_KFactorType>(1);
    EXPECT_EQ(double(k0->frequency), 100e6);
    // K factor values are stored as float, so they are compared with float literals.
    EXPECT_EQ(float(k0->passive), 10.1f);
    EXPECT_EQ(float(k0->active), 3.3f);
    EXPECT_EQ(double(k1->frequency), 300e6);
    EXPECT_EQ(float(k1->passive), 1.25f);
    EXPECT_EQ(float(k1->active), -2.5f);
    ASSERT_EQ(set.nO, 2);
    EXPECT_EQ(double(set.omni.at<CorrSet_OmniPhaseType>(0)->frequency), 50e6);
    EXPECT_EQ(float(set.omni.at<CorrSet_OmniPhaseType>(0)->value), 12.5f);
    EXPECT_EQ(double(set.omni.at<CorrSet_OmniPhaseType>(1)->frequency), 60e6);
    EXPECT_EQ(float(set.omni.at<CorrSet_OmniPhaseType>(1)->value), -7.25f);
    // The azimuth rows typed at 2 and 5 are saved as two packed records, sorted 400 before 700.
    ASSERT_EQ(set.nA, 2);
    EXPECT_EQ(double(set.azimuth.at<CorrSet_AzimType>(0)->freq), 400e6);
    EXPECT_EQ(set.values(0), (std::vector<double>{1.5, 2, 359.5, 0}));
    EXPECT_EQ(double(set.azimuth.at<CorrSet_AzimType>(1)->freq), 700e6);
    EXPECT_EQ(set.values(1), (std::vector<double>{10, 20.5, 30}));
}

TEST_F(CorrectionSetEditor, ASavedSetReadsBackInTheEditor) {
    const QString path = saveMixedSet();
    ASSERT_TRUE(QFile::exists(path));
    // Opening the saved set shows the rows sorted and packed. The stop frequency typed as "3000,5"
    // is shown with a point.
    run(path, [&](Ed* ed) {
        EXPECT_EQ(ed->TbFileName->text(), "MixedCase");
        EXPECT_EQ(ed->TbAntName->text(), "Loop 7");
        EXPECT_EQ(ed->TbManufacturerName->text(), "Acme Works");
        EXPECT_EQ(ed->TbAntCode->text(), "12");
        EXPECT_EQ(ed->TbStopFreq->text(), "3000.5");
        const struct {
            int grid, row, column;
            const char* text;
        } cells[] = {
            {Ed::KFactor, 0, 0, "100.000000"},  {Ed::KFactor, 0, 1, "10.10"},     {Ed::KFactor, 1, 2, "-2.50"},
            {Ed::KFactor, 2, 0, ""},            {Ed::OmniPhase, 0, 1, "12.50"},    {Ed::OmniPhase, 1, 0, "60.000000"},
            {Ed::Azimuth, 0, 0, "400.000000"}, {Ed::Azimuth, 0, 1, "1.50 | 2.00 | 359.50 | 0.00"},
            {Ed::Azimuth, 1, 1, "10.00 | 20.50 | 30.00"}, {Ed::Azimuth, 2, 1, ""},
        };
        for (const auto& c : cells) EXPECT_EQ(ed->table(c.grid).Rows[size_t(c.row)].Text[size_t(c.column)], c.text);
        EXPECT_EQ(shown(ed, Ed::KFactor, 1, 0), "300.000000");
        EXPECT_EQ(shown(ed, Ed::Azimuth, 1, 1), "10.00 | 20.50 | 30.00");
        // Loading a set does not count as a change, so Close asks nothing.
        EXPECT_FALSE(EditorDataChanged);
        EXPECT_TRUE(messageIds().empty());
        ed->BtClose->click();
        EXPECT_TRUE(messageIds().empty());
    });
    EXPECT_TRUE(opened);
}

// A set whose tables are all empty is saved without any message, and the library reads three empty
// tables.
TEST_F(CorrectionSetEditor, ASetWithEmptyTablesIsSavedWithEmptyTables) {
    run(QString(), [&](Ed* ed) {
        fillHeader(ed, "Bare");
        seam::scriptFolders({dir.path()});
        ed->BtSave->click();
        EXPECT_TRUE(messageIds().empty());
        ed->BtClose->click();
    });
    LibrarySet set;
    ASSERT_TRUE(set.load(dir.filePath("Bare.bin")));
    EXPECT_EQ(CorrSetText(set.header.h.antennaName), "Loop 7");
    EXPECT_EQ(set.nK, 0);
    EXPECT_EQ(set.nO, 0);
    EXPECT_EQ(set.nA, 0);
}

TEST_F(CorrectionSetEditor, SavingOverAFileAsksAndRefusesReadOnlyAndFailedWrites) {
    const QString path = dir.filePath("Over.bin");
    run(QString(), [&](Ed* ed) {
        fillHeader(ed, "Over");
        fillRow(ed, Ed::KFactor, 0, {"100", "1", "2"});
        fillRow(ed, Ed::KFactor, 1, {"200", "1", "2"});
        seam::scriptFolders({dir.path()});
        // The first save writes the file without asking.
        ASSERT_TRUE(ed->SaveSet());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        f.close();

        fillRow(ed, Ed::KFactor, 2, {"300", "1", "2"});
        seam::scriptFolders({dir.path()});
        // Each save asks for the folder again, so one folder is scripted before every SaveSet.
        seam::scriptMessages({Press::No});
        // No at the overwrite question returns false, leaves the file as it was and keeps the
        // change flag.
        EXPECT_FALSE(ed->SaveSet());
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s Exists\n\nOverwrite?")));
        EXPECT_TRUE(EditorDataChanged);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), first);
        f.close();

        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});
        EXPECT_TRUE(ed->SaveSet());
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s Exists\n\nOverwrite?")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NE(f.readAll(), first);
        f.close();

        // A read-only file is refused with its own message, without the overwrite question.
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
        fillRow(ed, Ed::KFactor, 3, {"400", "1", "2"});
        seam::scriptFolders({dir.path()});
        EXPECT_FALSE(ed->SaveSet());
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s is read only")));
        EXPECT_TRUE(EditorDataChanged);
        // Write permission is given back before moving on.
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        // Where the set would go stands a folder of its name.
        ed->TbFileName->setText("Blocked");
        // A folder of the set's name passes the overwrite question and then fails the write with
        // an error message.
        ASSERT_TRUE(QDir(dir.path()).mkdir("Blocked.bin"));
        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});
        EXPECT_FALSE(ed->SaveSet());
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s Exists\n\nOverwrite?"), Says("Error writing to file %s")));
        EXPECT_TRUE(EditorDataChanged);
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, AFileThatIsNoSetIsReportedAndTheEditorNotShown) {
    // A file that holds no set, and a path that does not exist, are both refused when the editor
    // starts, each with its own message. EditorFilePath stays empty.
    const QString junk = writeFile("junk.bin", "Memory List Name,ANT1\r\n1, 3, 1, 1\r\n");
    struct Case {
        QString path;
        const char* message;
    };
    const Case cases[] = {{junk, "Undefined Error in reading file %s."}, {dir.filePath("missing.bin"), "File does not exist"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        runRefused(c.path);
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says(c.message)));
        EXPECT_TRUE(EditorFilePath.isEmpty());
    }

    // Opened from the window: reported, and the window stays.
    run(QString(), [&](Ed* ed) {
        // The file dialog answers with the junk file.
        FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return junk; });
        ed->BtOpen->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Undefined Error in reading file %s.")));
        // A failed open from the window leaves the window shown.
        EXPECT_TRUE(ed->isVisible());
    });
    EXPECT_TRUE(opened);
}

TEST_F(CorrectionSetEditor, UnsavedChangesAreAskedForAndAFailedSaveKeepsThem) {
    run(QString(), [&](Ed* ed) {
        // New and Open: Yes with the folder dialog cancelled keeps the set as it is.
        int asked = 0;
        // The counter shows that the open file dialog is never reached.
        FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) {
            ++asked;
            return QString();
        });
        fillHeader(ed, "Kept");
        for (QPushButton* b : {ed->BtNew, ed->BtOpen}) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Yes, followed by a cancelled folder dialog, cancels the whole New or Open and keeps
            // the set and its change flag.
            seam::scriptMessages({Press::Yes});
            seam::scriptFolders({""});
            b->click();
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
            EXPECT_EQ(ed->TbFileName->text(), "Kept");
            EXPECT_EQ(ed->TbAntName->text(), "Loop 7");
            EXPECT_TRUE(EditorDataChanged);
        }
        EXPECT_EQ(asked, 0);

        // Cancel at Close keeps the window open.
        seam::scriptMessages({Press::Cancel});
        ed->BtClose->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
        EXPECT_TRUE(ed->isVisible());

        // No: a new, empty set.
        seam::scriptMessages({Press::No});
        ed->BtNew->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
        EXPECT_EQ(ed->TbFileName->text(), "");
        EXPECT_EQ(ed->TbAntName->text(), "");
        EXPECT_FALSE(EditorDataChanged);

        fillHeader(ed, "Dropped");
        // No at Close closes without saving, so no file name is handed on.
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
        EXPECT_FALSE(ed->isVisible());
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(NewCorrectionSetFile, "");

    // Yes at Close saves, and the saved name is handed on.
    run(QString(), [&](Ed* ed) {
        // Yes at Close saves into the scripted folder, then closes and hands on the saved name.
        fillHeader(ed, "Closed");
        seam::scriptMessages({Press::Yes});
        seam::scriptFolders({dir.path()});
        ed->BtClose->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
        EXPECT_FALSE(ed->isVisible());
    });
    EXPECT_EQ(NewCorrectionSetFile, "Closed.bin");
    EXPECT_TRUE(QFile::exists(dir.filePath("Closed.bin")));
}

}  // namespace

namespace {

// A screen reader names every control a user can reach with the keyboard: header boxes by
// their labels, cells by their columns, buttons, tabs and scroll bars by their texts.
TEST_F(CorrectionSetEditor, EveryReachableControlHasAName) {
    // Every enabled widget that can take the focus needs a non-empty accessible name. The names of
    // all that lack one are collected and printed together.
    run("", [&](Ed* ed) {
        std::vector<std::string> unnamed;
        for (QWidget* w : ed->findChildren<QWidget*>()) {
            // A control whose focus goes to another (the tab bar of the tabs) is named there.
            if (w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || w->focusProxy()) continue;
            // Viewports of text boxes take the focus but are named through their scroll area.
            if (qobject_cast<QAbstractScrollArea*>(w->parentWidget())) continue;  // a text box's viewport
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.push_back((w->metaObject()->className() + QStringLiteral(" ") + w->objectName()).toStdString());
        }
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    });
    EXPECT_TRUE(opened);
}

}  // namespace
