// The suppress list editor, offscreen, driven through the dialog seam.
#include "editors/suppress_editor.h"
#include "instrument/list_names.h"
#include "shell/file_menu.h"
#include "editor_test_support.h"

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

class SuppressEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        EdSetEditorKind(filekind::Suppress);
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("Band1.csv");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Suppress List Name,Band1\r\nDescription,HF\r\n0,On, 1500000, 2000000,Taxi\r\n"
                "7,Off, 10000000, 10100000,\r\n50,On, 5000000, 5500000,x\r\n");
    }
    void TearDown() override {
        seam::setDialogResponder({});
        FileSetDialogAnswer({});
        EditorFilePath.clear();
        EditorTest::TearDown();
    }
    void run(const QString& path, std::function<void(FmEditorSuppress*)> script) {
        seam::setDialogResponder([&](QDialog* d) {
            if (auto* ed = qobject_cast<FmEditorSuppress*>(d)) {
                QApplication::setActiveWindow(ed);
                script(ed);
                opened = true;
            }
        });
        EditorFilePath = path;
        EdShowSuppressEditor();
    }
    static void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    static QLineEdit* cell(FmEditorSuppress* ed, int row, int column) {
        return ed->grid()->editCell(row - ed->grid()->topRow(), column);
    }

    QTemporaryDir dir;
    QString file;
    bool opened = false;
};

TEST_F(SuppressEditor, OpensEditsRefusesSortsMergesSavesAndReopens) {
    run(file, [&](FmEditorSuppress* ed) {
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor");  // the name read replaced the path
        EXPECT_EQ(ed->TbName->text(), "Band1");
        EXPECT_EQ(ed->CbExt->currentIndex(), 1);
        EXPECT_FALSE(EditorDataChanged);
        PagedGrid* g = ed->grid();
        EXPECT_EQ(cell(ed, 0, FmEditorSuppress::ColStart)->text(), "1.500000");
        EXPECT_TRUE(g->checkCell(0, FmEditorSuppress::ColInclude)->isChecked());
        EXPECT_FALSE(g->checkCell(7, FmEditorSuppress::ColInclude)->isChecked());
        EXPECT_EQ(g->lineLabel(7)->text(), "7");

        // Typing into an empty row puts it in use; a text that is no number keeps the focus.
        g->setCellFocus(3, FmEditorSuppress::ColStart);
        QLineEdit* start = cell(ed, 3, FmEditorSuppress::ColStart);
        QTest::keyClicks(start, "abc");
        EXPECT_NE(ed->model().Items[3].Used, 0);
        EXPECT_TRUE(EditorDataChanged);
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), start);
        EXPECT_EQ(takeMessages().at(0).first, 12765);
        start->selectAll();
        QTest::keyClicks(start, "5,2");
        g->setCellFocus(3, FmEditorSuppress::ColStop);
        EXPECT_EQ(ed->model().Items[3].StartFrequency, 5.2e6);
        EXPECT_EQ(start->text(), "5.200000");
        QTest::keyClicks(QApplication::focusWidget(), "200000");
        key(Qt::Key_Down);
        EXPECT_EQ(ed->model().Items[3].StopFrequency, 99999999999.0);
        EXPECT_EQ(cell(ed, 3, FmEditorSuppress::ColStop)->text(), "99999.999999");
        EXPECT_EQ(g->currentRow(), 4);

        // Page Down from row 85 ends on row 99, shown as the last grid row.
        g->setCellFocus(0, FmEditorSuppress::ColStart);
        for (int i = 0; i < 5; ++i) key(Qt::Key_PageDown);
        EXPECT_EQ(g->currentRow(), 99);
        EXPECT_EQ(g->scrollBar()->value(), 80);
        key(Qt::Key_Down);
        EXPECT_EQ(g->currentRow(), 99);
        g->scrollTo(0);

        // Sort and Merge: 5 to 5.5 overlaps 5.2 to the top once both are included; 7 stays excluded.
        g->checkCell(3, FmEditorSuppress::ColInclude)->click();
        EXPECT_EQ(ed->model().Items[3].Include, 1);
        ed->BtSortMerge->click();
        EXPECT_TRUE(takeMessages().empty());
        const SuppressListModel::Rows& r = ed->model().Items;
        EXPECT_EQ(r[0].StartFrequency, 1.5e6);
        EXPECT_EQ(r[1].StartFrequency, 5e6);
        EXPECT_EQ(r[1].StopFrequency, 99999999999.0);
        EXPECT_EQ(r[2].StartFrequency, 10e6);
        EXPECT_EQ(r[2].Include, 0);
        EXPECT_EQ(r[3].Used, 0);
        EXPECT_EQ(cell(ed, 1, FmEditorSuppress::ColStart)->text(), "5.000000");
        EXPECT_TRUE(EditorDataChanged);

        // Save as CSV over the opened file, then as a list file.
        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});
        ed->BtSave->click();
        EXPECT_EQ(takeMessages().at(0).first, 12734);
        EXPECT_FALSE(EditorDataChanged);
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor - Band1.CSV");
        ed->CbExt->setCurrentIndex(0);
        seam::scriptFolders({dir.path()});
        ed->BtSave->click();
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor - Band1.SUPLST");
        EXPECT_TRUE(QFile::exists(dir.filePath("Band1.suplst")));

        // Deleting a row whose only content was its Include box is a change.
        g->setCellFocus(10, FmEditorSuppress::ColInclude);
        QTest::keyClick(g->checkCell(10, FmEditorSuppress::ColInclude), Qt::Key_Space);
        EXPECT_NE(ed->model().Items[10].Used, 0);
        EditorDataChanged = false;
        ed->BtDelete->click();
        EXPECT_EQ(ed->model().Items[10].Used, 0);
        EXPECT_TRUE(EditorDataChanged);

        // Close asks; No closes without writing.
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
        EXPECT_EQ(takeMessages().at(0).first, 12769);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(EditorFilePath.isEmpty());

    // Reopen the list file: the merged rows came back.
    opened = false;
    run(dir.filePath("Band1.suplst"), [&](FmEditorSuppress* ed) {
        EXPECT_EQ(ed->CbExt->currentIndex(), 0);
        EXPECT_EQ(ed->TbDescr->text(), "HF");
        EXPECT_EQ(cell(ed, 1, FmEditorSuppress::ColStop)->text(), "99999.999999");
        EXPECT_EQ(ed->model().Items[3].Used, 0);
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(SuppressEditor, NewListAndRefusedNamesAndAFileThatCannotBeRead) {
    run(QString(), [&](FmEditorSuppress* ed) {
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor");
        EXPECT_EQ(ed->CbExt->currentText(), ".SUPLST");
        EXPECT_FALSE(EditorDataChanged);
        for (const char* name : {"NoNe", "a,b", ""}) {
            ed->TbName->setText(name);
            ed->BtSort->click();
            EXPECT_EQ(ed->focusWidget(), ed->TbName);
        }
        std::vector<int> ids;
        for (const auto& [id, text] : takeMessages()) ids.push_back(id);
        EXPECT_EQ(ids, (std::vector<int>{12770, 12766, 12766}));

        // Open of a file that cannot be read shows an empty new list.
        ed->TbName->setText("Kept");
        EditorDataChanged = false;
        const QString bad = dir.filePath("bad.csv");
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        f.write("Suppress List Name,L\r\nDescription,D\r\nabc,On, 1, 2,a\r\n");
        f.close();
        FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return bad; });
        ed->BtOpen->click();
        EXPECT_EQ(takeMessages().at(0).first, 12819);
        EXPECT_EQ(ed->TbName->text(), "");
        EXPECT_EQ(ed->windowTitle(), "Suppress List Editor");
        EXPECT_FALSE(EditorDataChanged);
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);

    // A file handed over that cannot be read closes the editor before it shows.
    opened = false;
    run(dir.filePath("missing.csv"), [&](FmEditorSuppress*) {});
    EXPECT_FALSE(opened);
    EXPECT_EQ(takeMessages().at(0).first, 12780);
}

}  // namespace
