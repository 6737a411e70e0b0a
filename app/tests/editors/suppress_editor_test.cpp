// The suppress list editor, offscreen, driven through the dialog seam.
#include "editors/suppress_editor.h"
#include "instrument/list_names.h"
#include "shell/file_menu.h"
#include "offscreen_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using seam::Press;

// Two header lines, then three data lines of row, On or Off, start and stop in Hz, and
// description; row 7 is Off with an empty description. The editor shows 1500000 Hz as "1.500000",
// in MHz.
const QByteArray kBand1 = "Suppress List Name,Band1\r\nDescription,HF\r\n0,On, 1500000, 2000000,Taxi\r\n"
                          "7,Off, 10000000, 10100000,\r\n50,On, 5000000, 5500000,x\r\n";

// Opens through OpenEditor for the suppress kind; SetUp writes kBand1 into the sandbox as
// Band1.csv, the file most tests open.
class SuppressEditor : public OffscreenEditor<FmEditorSuppress> {
protected:
    SuppressEditor() : OffscreenEditor(filekind::Suppress, OpenEditor<filekind::Suppress>) {}
    void SetUp() override {
        OffscreenEditor::SetUp();
        file = writeFile("Band1.csv", kBand1);
    }
    // Row 3, empty in the file, typed as 5.2 MHz to beyond the limit.
    static void fillRow3(FmEditorSuppress* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(3, FmEditorSuppress::ColStart);
        QTest::keyClicks(cell(ed, 3, FmEditorSuppress::ColStart), "5,2");
        g->setCellFocus(3, FmEditorSuppress::ColStop);
        QTest::keyClicks(QApplication::focusWidget(), "200000");
        key(Qt::Key_Down);
    }
    // Row 3 filled and included, then Sort and Merge.
    static void mergeRow3(FmEditorSuppress* ed) {
        fillRow3(ed);
        ed->grid()->checkCell(3, FmEditorSuppress::ColInclude)->click();
        ed->BtSortMerge->click();
    }
};

TEST_F(SuppressEditor, OpensTheCsvListWithItsNameAndRows) {
    run(file, [&](FmEditorSuppress* ed) {
        // The title carries no file name until a save.
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor");  // the name read replaced the path
        EXPECT_EQ(ed->TbName->text(), "Band1");
        // Index 1 is the CSV entry; index 0 is ".SUPLST".
        EXPECT_EQ(ed->CbExt->currentIndex(), 1);
        EXPECT_FALSE(EditorDataChanged);
        PagedGrid* g = ed->grid();
        EXPECT_EQ(cell(ed, 0, FmEditorSuppress::ColStart)->text(), "1.500000");
        EXPECT_TRUE(g->checkCell(0, FmEditorSuppress::ColInclude)->isChecked());
        EXPECT_FALSE(g->checkCell(7, FmEditorSuppress::ColInclude)->isChecked());
        EXPECT_EQ(g->lineLabel(7)->text(), "7");
    });
    EXPECT_TRUE(opened);
    // After the close the editor's shared file path is empty again.
    EXPECT_TRUE(EditorFilePath.isEmpty());
}

// The first key typed into an empty row marks it used and the data changed, before any check.
// "1-2" is no number, so Down is refused with the numeric-input message and the start cell keeps
// the focus.
TEST_F(SuppressEditor, TypingIntoAnEmptyRowUsesItAndATextThatIsNoNumberKeepsTheFocus) {
    run(file, [&](FmEditorSuppress* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(3, FmEditorSuppress::ColStart);
        QLineEdit* start = cell(ed, 3, FmEditorSuppress::ColStart);
        QTest::keyClicks(start, "1-2");
        EXPECT_NE(ed->model().Items[3].Used, 0);
        EXPECT_TRUE(EditorDataChanged);
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), start);
        EXPECT_THAT(takeMessages().at(0).second, Says("Only numeric input allowed in this field"));
        start->selectAll();
        QTest::keyClicks(start, "5,2");
        // Leaving the start cell converts "5,2" to 5.2e6 Hz and rewrites the cell in six-decimal
        // MHz.
        g->setCellFocus(3, FmEditorSuppress::ColStop);
        EXPECT_EQ(ed->model().Items[3].StartFrequency, 5.2e6);
        EXPECT_EQ(start->text(), "5.200000");
        QTest::keyClicks(QApplication::focusWidget(), "200000");
        key(Qt::Key_Down);
        EXPECT_EQ(ed->model().Items[3].StopFrequency, 99999999999.0);
        EXPECT_EQ(cell(ed, 3, FmEditorSuppress::ColStop)->text(), "99999.999999");
        EXPECT_EQ(g->currentRow(), 4);
    });
    EXPECT_TRUE(opened);
}

// Page Down from row 85 ends on row 99, shown as the last grid row.
TEST_F(SuppressEditor, PageDownEndsOnTheLastRow) {
    run(file, [&](FmEditorSuppress* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(0, FmEditorSuppress::ColStart);
        for (int i = 0; i < 5; ++i) key(Qt::Key_PageDown);
        EXPECT_EQ(g->currentRow(), 99);
        EXPECT_EQ(g->scrollBar()->value(), 80);
        // The list has rows 0 to 99, so Down on row 99 stays there.
        key(Qt::Key_Down);
        EXPECT_EQ(g->currentRow(), 99);
    });
    EXPECT_TRUE(opened);
}

// 5 to 5.5 overlaps 5.2 to the top once both are included; 7 stays excluded.
TEST_F(SuppressEditor, SortAndMergeJoinsOverlappingIncludedRows) {
    run(file, [&](FmEditorSuppress* ed) {
        fillRow3(ed);
        ed->grid()->checkCell(3, FmEditorSuppress::ColInclude)->click();
        // Clicking the box sets the row's Include to 1.
        EXPECT_EQ(ed->model().Items[3].Include, 1);
        takeMessages();
        ed->BtSortMerge->click();
        EXPECT_TRUE(takeMessages().empty());
        // Included rows sorted by start: 1.5 MHz, then 5 to 5.5 MHz joined with 5.2 MHz to the
        // limit into 5 MHz to the limit; the excluded 10 MHz row stays apart. Four used rows
        // become three, and row 3 is left empty.
        const SuppressListModel::Rows& r = ed->model().Items;
        EXPECT_EQ(r[0].StartFrequency, 1.5e6);
        EXPECT_EQ(r[1].StartFrequency, 5e6);
        EXPECT_EQ(r[1].StopFrequency, 99999999999.0);
        EXPECT_EQ(r[2].StartFrequency, 10e6);
        EXPECT_EQ(r[2].Include, 0);
        EXPECT_EQ(r[3].Used, 0);
        EXPECT_EQ(cell(ed, 1, FmEditorSuppress::ColStart)->text(), "5.000000");
        EXPECT_TRUE(EditorDataChanged);
    });
    EXPECT_TRUE(opened);
}

// As CSV over the opened file, then as a list file that opens again with the merged rows.
TEST_F(SuppressEditor, SavesAsCsvAndAsAListFileThatReopensWithTheMergedRows) {
    run(file, [&](FmEditorSuppress* ed) {
        mergeRow3(ed);
        takeMessages();
        // Queues the folder the save dialog answers with.
        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});
        ed->BtSave->click();
        // Band1.csv already exists; the scripted Yes overwrites it and clears the changed flag.
        EXPECT_THAT(takeMessages().at(0).second, Says("%s Exists\n\nOverwrite?"));
        EXPECT_FALSE(EditorDataChanged);
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor - Band1.CSV");
        // With .SUPLST chosen the same name is saved as a list file; the title shows the extension
        // in upper case, the file on disk in lower case.
        ed->CbExt->setCurrentIndex(0);
        seam::scriptFolders({dir.path()});
        ed->BtSave->click();
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor - Band1.SUPLST");
        EXPECT_TRUE(QFile::exists(dir.filePath("Band1.suplst")));
        // Closed in the script, so run() finds the editor hidden and does not close it again.
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);

    run(dir.filePath("Band1.suplst"), [&](FmEditorSuppress* ed) {
        EXPECT_EQ(ed->CbExt->currentIndex(), 0);
        EXPECT_EQ(ed->TbDescr->text(), "HF");
        EXPECT_EQ(cell(ed, 1, FmEditorSuppress::ColStop)->text(), "99999.999999");
        // Row 3 stays empty, as the merge left it.
        EXPECT_EQ(ed->model().Items[3].Used, 0);
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
    // Neither close asked anything, since both saves cleared the changed flag.
    EXPECT_TRUE(takeMessages().empty());
}

// A row whose only content was its Include box: deleting it is a change, and Close asks;
// No closes without writing.
TEST_F(SuppressEditor, DeletingARowHoldingOnlyItsIncludeBoxIsAChangeThatCloseAsksAbout) {
    // Space on the empty row 10's Include box makes the row used; the flag is reset so only the
    // delete counts.
    run(file, [&](FmEditorSuppress* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(10, FmEditorSuppress::ColInclude);
        QTest::keyClick(g->checkCell(10, FmEditorSuppress::ColInclude), Qt::Key_Space);
        EXPECT_NE(ed->model().Items[10].Used, 0);
        EditorDataChanged = false;
        ed->BtDelete->click();
        EXPECT_EQ(ed->model().Items[10].Used, 0);
        EXPECT_TRUE(EditorDataChanged);
        seam::scriptMessages({Press::No});
        // The scripted No answers the save question, so the file keeps its bytes.
        ed->BtClose->click();
        EXPECT_THAT(takeMessages().at(0).second, Says("Data has changed. Save to file?"));
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(bytesOf(file), kBand1);
}

TEST_F(SuppressEditor, NewListAndRefusedNamesAndAFileThatCannotBeRead) {
    run(QString(), [&](FmEditorSuppress* ed) {
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor");
        EXPECT_EQ(ed->CbExt->currentText(), ".SUPLST");
        EXPECT_FALSE(EditorDataChanged);
        // Sort first checks the name: each refusal puts the focus back in the name box. The first
        // name gets one message, the other two another.
        for (const char* name : {"NoNe", "a,b", ""}) {
            ed->TbName->setText(name);
            ed->BtSort->click();
            EXPECT_EQ(ed->focusWidget(), ed->TbName);
        }
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("The chosen %s name is invalid"), Says("The %s name is invalid"), Says("The %s name is invalid")));

        // Open of a file that cannot be read leaves the list shown as it was.
        ed->TbName->setText("Kept");
        EditorDataChanged = false;
        const QString title = ed->windowTitle();
        // "abc" is no row number, so the open is refused with the format message.
        const QString bad = writeFile("bad.csv", "Suppress List Name,L\r\nDescription,D\r\nabc,On, 1, 2,a\r\n");
        // The open dialog answers with the bad file's path.
        FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return bad; });
        ed->BtOpen->click();
        EXPECT_THAT(takeMessages().at(0).second, Says("Error in reading data line %s format"));
        EXPECT_EQ(ed->TbName->text(), "Kept");
        EXPECT_EQ(ed->windowTitle(), title);
        EXPECT_FALSE(EditorDataChanged);
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);

    // A file handed over that cannot be read closes the editor before it shows.
    runRefused(dir.filePath("missing.csv"));
    EXPECT_THAT(takeMessages().at(0).second, Says("File does not exist"));
}

}  // namespace
