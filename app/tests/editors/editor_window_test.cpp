// What every list editor window does alike, offscreen through the real windows: the close
// gestures save what the focused field shows, a CSV save refuses delimiters in any row, and
// the header boxes carry their labels' names.
#include "editors/antenna_editor.h"
#include "editors/memory_editor.h"
#include "editors/suppress_editor.h"
#include "instrument/list_names.h"
#include "shell/keyboard_hook.h"
#include "editor_test_support.h"
#include "accessible_walk.h"
#include "text_ids.h"
#include "shell/text_service.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using seam::Press;

class EditorWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        seam::setDialogResponder({});
        EditorFilePath.clear();
        EditorTest::TearDown();
    }
    // Shows the editor of the kind on path; script runs while it is open. A window still
    // open afterwards is closed without saving.
    void run(int16_t kind, const QString& path, const std::function<void(StackedDialog*)>& script) {
        opened = false;
        seam::setDialogResponder([&](QDialog* d) {
            auto* ed = qobject_cast<StackedDialog*>(d);
            if (!ed) return;
            QApplication::setActiveWindow(ed);
            script(ed);
            opened = true;
            if (ed->isVisible()) {
                seam::scriptMessages({Press::No});
                ed->close();
            }
        });
        EdSetEditorKind(kind);
        switch (kind) {
        case filekind::Antenna: OpenEditor<filekind::Antenna>(path); break;
        case filekind::Memory: OpenEditor<filekind::Memory>(path); break;
        case filekind::Suppress: OpenEditor<filekind::Suppress>(path); break;
        case filekind::Kfactor: OpenEditor<filekind::Kfactor>(path); break;
        case filekind::CorrectionSet: OpenEditor<filekind::CorrectionSet>(path); break;
        default: FAIL() << kind;
        }
        EXPECT_TRUE(opened) << "the editor did not show";
    }
    // An antenna list "Roof" with antennas 1, 2 and 40.
    QString antennaList(const QString& nameOfAntenna2 = "Ant 2") {
        AntennaListModel m;
        m.Name = "Roof";
        for (int n : {1, 2, 40}) {
            AntennaItemType& a = m.Antennas[size_t(n - 1)];
            a.Used = true;
            a.Name = n == 2 ? nameOfAntenna2 : QString("Ant %1").arg(n);
            a.StartFrequency = 1e6 * n;
            a.StopFrequency = 2e6 * n;
        }
        EdSetEditorKind(filekind::Antenna);
        const QString file = dir.filePath("Roof.antlst");
        EXPECT_TRUE(m.WriteAntennaNKFile(file));
        takeMessages();
        return file;
    }

    QTemporaryDir dir;
    bool opened = false;
};

// Close, Esc and the close box all ask to save; Yes saves the value still being typed.
TEST_F(EditorWindow, EveryCloseGestureSavesWhatTheFocusedFieldShows) {
    const std::pair<const char*, std::function<void(FmEditorAntenna*)>> gestures[] = {
        {"Close", [](FmEditorAntenna* ed) { QTest::mouseClick(ed->BtClose, Qt::LeftButton); }},
        {"Esc", [](FmEditorAntenna* ed) { QTest::keyClick(ed->TbStopFreq, Qt::Key_Escape); }},
        {"close box", [](FmEditorAntenna* ed) { ed->close(); }},
    };
    PrjHookKeyboard();
    for (const auto& [gesture, close] : gestures) {
        SCOPED_TRACE(gesture);
        const QString file = antennaList();
        run(filekind::Antenna, file, [&](StackedDialog* d) {
            auto* ed = static_cast<FmEditorAntenna*>(d);
            ed->grid()->setCellFocus(1, FmEditorAntenna::ColName);
            ed->TbStopFreq->setFocus();
            ed->TbStopFreq->selectAll();
            QTest::keyClicks(ed->TbStopFreq, "50");
            seam::scriptMessages({Press::Yes, Press::Yes});  // save the changes; replace the file
            seam::scriptFolders({dir.path()});
            close(ed);
            EXPECT_FALSE(ed->isVisible());
        });
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?"), Says("%s Exists\n\nOverwrite?")));
        AntennaListModel back;
        ASSERT_TRUE(back.ReadAntennaNKFile(file));
        EXPECT_EQ(back.Antennas[1].StopFrequency, 50e6);
        EXPECT_EQ(back.Antennas[1].StartFrequency, 2e6);
    }
    PrjUnhookKeyboard();
}

// A list file may carry texts with CSV delimiters that typing could not; saving it as CSV
// refuses with the delimiter message and shows the row, also one far out of view.
TEST_F(EditorWindow, CsvSaveRefusesDelimitersInAnyRowAndShowsThatRow) {
    struct Case {
        const char* name;
        int16_t kind;
        int row;
        std::function<QString()> write;  // the list file, its row holding "Taxi,Bus"
        std::function<PagedGrid*(StackedDialog*)> grid;
        std::function<QComboBox*(StackedDialog*)> fileType;
        std::function<QPushButton*(StackedDialog*)> save;
        QString csvName;
    };
    const Case cases[] = {
        {"memory description", filekind::Memory, 300,
         [&] {
             MemoryListModel m;
             EXPECT_TRUE(m.Clear());
             m.Name = "Mem";
             m.Items[300].Used = true;
             m.Items[300].Frequency = 1e8;
             m.Items[300].Bandwidth = 8;
             m.Items[300].Description = "Taxi,Bus";
             const QString f = dir.filePath("Mem.memlst");
             EXPECT_TRUE(m.WriteFile(f));
             return f;
         },
         [](StackedDialog* d) { return static_cast<FmEditorMemory*>(d)->grid(); },
         [](StackedDialog* d) { return static_cast<FmEditorMemory*>(d)->CbExt; },
         [](StackedDialog* d) { return static_cast<FmEditorMemory*>(d)->BtSave; }, "Mem.csv"},
        {"suppress description", filekind::Suppress, 30,
         [&] {
             SuppressListModel m;
             m.Name = "Sup";
             for (int r : {0, 30}) {
                 m.Items[size_t(r)].Used = -1;
                 m.Items[size_t(r)].StartFrequency = 1e6 * (r + 1);
                 m.Items[size_t(r)].StopFrequency = 2e6 * (r + 1);
                 m.Items[size_t(r)].Description = r == 30 ? "Taxi,Bus" : "Taxi";
             }
             const QString f = dir.filePath("Sup.suplst");
             EXPECT_TRUE(m.WriteSuppressListFile(f));
             return f;
         },
         [](StackedDialog* d) { return static_cast<FmEditorSuppress*>(d)->grid(); },
         [](StackedDialog* d) { return static_cast<FmEditorSuppress*>(d)->CbExt; },
         [](StackedDialog* d) { return static_cast<FmEditorSuppress*>(d)->BtSave; }, "Sup.csv"},
        {"antenna name", filekind::Antenna, 1, [&] { return antennaList("Log,1"); },
         [](StackedDialog* d) { return static_cast<FmEditorAntenna*>(d)->grid(); },
         [](StackedDialog* d) { return static_cast<FmEditorAntenna*>(d)->CbExt; },
         [](StackedDialog* d) { return static_cast<FmEditorAntenna*>(d)->BtSave; }, "Roof.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdSetEditorKind(c.kind);
        const QString file = c.write();
        takeMessages();
        run(c.kind, file, [&](StackedDialog* ed) {
            c.fileType(ed)->setCurrentIndex(1);
            seam::scriptFolders({dir.path()});
            c.save(ed)->click();
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Comma, single quote and/or double quote not allowed in this field")));
            PagedGrid* g = c.grid(ed);
            EXPECT_EQ(g->currentRow(), c.row);
            EXPECT_TRUE(c.row >= g->topRow() && c.row < g->topRow() + g->visibleRows());
        });
        EXPECT_FALSE(QFile::exists(dir.filePath(c.csvName)));
    }
}

// The antenna editor's header boxes are named by their labels, and a list handed over from
// a file window takes its caption from the name read, as any list opened.
TEST_F(EditorWindow, AntennaHeaderBoxesAreNamedAndAHandedOverListGetsTheCaptionOfItsName) {
    const QString file = antennaList();
    run(filekind::Antenna, file, [&](StackedDialog* d) {
        auto* ed = static_cast<FmEditorAntenna*>(d);
        for (QLineEdit* box : {ed->TbName, ed->TbDescr}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << box->objectName().toStdString();
        }
        EXPECT_EQ(ed->windowTitle().toStdString(), "Antenna List Editor");
    });
    EXPECT_TRUE(opened);
}

// A screen reader reads each editor's file-type box by the label it is labelled by, not by
// the type it holds.
TEST_F(EditorWindow, EveryEditorsFileTypeBoxIsReadByItsLabel) {
    for (int16_t kind : {filekind::Antenna, filekind::Kfactor, filekind::Memory, filekind::Suppress, filekind::CorrectionSet}) {
        SCOPED_TRACE(kind);
        opened = false;
        run(kind, QString(), [&](StackedDialog* ed) {
            auto* type = ed->findChild<QComboBox*>("CbExt");
            ASSERT_NE(type, nullptr);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(type);
            ASSERT_NE(a, nullptr);
            const auto labels = a->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            const QString label = labels.front().first->text(QAccessible::Name);
            EXPECT_EQ(label, QString(LangGetString(txt::FileConvertType)).remove('&'));
            EXPECT_EQ(a11y::nameOf(type), label);
            EXPECT_NE(a11y::nameOf(type), type->currentText());
        });
        EXPECT_TRUE(opened);
    }
}

// A screen reader finds every control of every editor named, on each of its tabs: none is
// read only by the value it holds or by nothing at all.
TEST_F(EditorWindow, EveryEditorIsNamedWhole) {
    for (int16_t kind : {filekind::Antenna, filekind::Kfactor, filekind::Memory, filekind::Suppress, filekind::CorrectionSet}) {
        SCOPED_TRACE(kind);
        opened = false;
        run(kind, QString(), [&](StackedDialog* ed) {
            ASSERT_TRUE(ed->isVisible());  // the walk skips what is not shown
            auto* tabs = ed->findChild<QTabWidget*>();
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs) tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                if (tabs) {
                    ASSERT_TRUE(tabs->currentWidget()->isVisible());
                }
                const auto unnamed = a11y::unnamedControls(ed);
                EXPECT_TRUE(unnamed.empty()) << tab << ::testing::PrintToString(unnamed);
            }
        });
        EXPECT_TRUE(opened);
    }
}

}  // namespace
