// The antenna list editor, offscreen, driven through the dialog seam: the panel, the save
// checks, Delete and the links to the editors it opens.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/editor_entries.h"
#include "editors/kfactor_editor.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "instrument/list_names.h"
#include "shell/entry_points.h"
#include "offscreen_editor.h"
#include "accessible_walk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using seam::Press;

// Stands in for an editor the antenna editor opens: its Load clears the one changed flag,
// and what it saved is left as a bare file name in its kind's folder.
class NestedEditor : public ListEditor {
public:
    // Run by open after it clears the changed flag, so a test can set what a real nested save
    // would leave behind, such as NewKFactorFile; when empty, open only counts and clears.
    std::function<void()> save;
    // Counts calls to open; after one click on a New button, a test expects exactly 1.
    int opened = 0;
    void open(FileKind, const QString&) override {
        ++opened;
        EditorDataChanged = false;
        if (save) save();
    }
};

// Runs FmEditorAntenna offscreen through the OffscreenEditor base, with the Antenna kind and its
// OpenEditor entry as the way it is opened.
class AntennaEditor : public OffscreenEditor<FmEditorAntenna> {
protected:
    AntennaEditor() : OffscreenEditor(filekind::Antenna, OpenEditor<filekind::Antenna>) {}
    // Writes the list Roof with antennas 1, 2 and 40 used, at indexes 0, 1 and 39. Antenna n spans
    // n MHz to 2n MHz: antenna 2 runs from 2e6 to 4e6 Hz, and antenna 40 from 40e6 to 80e6 Hz.
    void SetUp() override {
        OffscreenEditor::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        AntennaListModel m;
        m.Name = "Roof";
        for (int n : {1, 2, 40}) {
            AntennaItemType& a = m.Antennas[size_t(n - 1)];
            a.Used = true;
            a.Name = QString("Ant %1").arg(n);
            a.StartFrequency = 1e6 * n;
            a.StopFrequency = 2e6 * n;
        }
        file = dir.filePath("Roof.antlst");
        ASSERT_TRUE(m.WriteAntennaNKFile(file));
        // Drops the messages the set-up produced, so each test counts only its own.
        takeMessages();
    }
    // Unregisters the nested editors that tests register, so a registration never points at a
    // test's local NestedEditor after that test ends.
    void TearDown() override {
        RegisterEditor(filekind::Kfactor, nullptr);
        RegisterEditor(filekind::CorrectionSet, nullptr);
        OffscreenEditor::TearDown();
    }
    // Adds handlers for the two nested dialogs: the k-factor script comes from the argument, and
    // the correction set script from the corrections field, which a test must set before calling
    // run.
    void run(const QString& path, std::function<void(FmEditorAntenna*)> script,
             std::function<void(FmEditorKfactor*)> kfactor = {}) {
        OffscreenEditor::run(path, script, {on<FmEditorKfactor>(kfactor), on<FmEditorCorrectionSet>(corrections)});
    }

    // A second temporary folder. Tests use it as the working directory, so a bare file name cannot
    // be found by accident in dir, or as a place for files that must be refused.
    QTemporaryDir elsewhere;
    std::function<void(FmEditorCorrectionSet*)> corrections;  // drives the nested editor
};

TEST_F(AntennaEditor, OpensShowsThePanelAndKeepsDeletionAsAChange) {
    run(file, [&](FmEditorAntenna* ed) {
        EXPECT_TRUE(ed->windowTitle().startsWith("Antenna List Editor"));
        EXPECT_EQ(ed->TbName->text(), "Roof");
        EXPECT_EQ(ed->grid()->lineLabel(0)->text(), "1");
        EXPECT_EQ(ed->grid()->editCell(1, FmEditorAntenna::ColName)->text(), "Ant 2");
        EXPECT_EQ(ed->TbStartFreq->text(), "1.000000");
        EXPECT_FALSE(EditorDataChanged);

        // A clamped frequency is stored; an empty one is refused and keeps the row.
        ed->grid()->setCellFocus(1, FmEditorAntenna::ColName);
        // Row 1 takes the focus first, so the panel edits antenna 2. Typing 150000 MHz over the
        // selected 2.000000 asks for 1.5e11 Hz, which is stored clamped to 99999999999 Hz and
        // shown as 99999.999999.
        ed->TbStartFreq->setFocus();
        ed->TbStartFreq->selectAll();
        QTest::keyClicks(ed->TbStartFreq, "150000");
        // The focus leaves the start field before the model is checked.
        ed->TbStopFreq->setFocus();
        EXPECT_EQ(ed->model().Antennas[1].StartFrequency, 99999999999.0);
        EXPECT_EQ(ed->TbStartFreq->text(), "99999.999999");
        ed->TbStopFreq->selectAll();
        QTest::keyClick(ed->TbStopFreq, Qt::Key_Delete);
        // An emptied stop frequency makes the line invalid with exactly one message; typing 3
        // makes the line valid again.
        EXPECT_FALSE(ed->LineValid());
        auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("This field cannot be empty"));
        QTest::keyClicks(ed->TbStopFreq, "3");
        EXPECT_TRUE(ed->LineValid());

        // Deleting a row of the list just opened is a change: Close asks.
        EditorDataChanged = false;
        ed->BtDelete->click();
        EXPECT_FALSE(ed->model().Antennas[1].Used);
        EXPECT_TRUE(EditorDataChanged);
        // Delete is disabled once the current row is no longer used.
        EXPECT_FALSE(ed->BtDelete->isEnabled());
        // Cancel to the save question keeps the editor open, which shows the deletion counted as a
        // change.
        seam::scriptMessages({Press::Cancel});
        ed->BtClose->click();
        EXPECT_TRUE(ed->isVisible());
        EXPECT_THAT(takeMessages().at(0).second, Says("Data has changed. Save to file?"));
    });
    // Set by the fixture once the editor was opened on the file.
    EXPECT_TRUE(opened);
}

TEST_F(AntennaEditor, MoreIncludedAntennasThanTheLibraryAllowsAreRefusedAtSave) {
    run({}, [&](FmEditorAntenna* ed) {
        ed->TbName->setText("Roof");
        // Eight included rows, each with start above stop. After the save, row 0 starts at 1e6, so
        // the saved range is stored exchanged.
        for (int r = 0; r < 8; ++r) {
            AntennaItemType& a = ed->model().Antennas[size_t(r)];
            a.Used = true;
            a.Include = 255;
            a.StartFrequency = 2e6;
            a.StopFrequency = 1e6;  // saved exchanged
        }
        // The folder dialog is answered with dir, and Yes answers the question about the fixture's
        // existing list there.
        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});  // over the list of the fixture
        ASSERT_TRUE(ed->SaveList());
        EXPECT_EQ(ed->model().Antennas[0].StartFrequency, 1e6);
        EXPECT_TRUE(ed->windowTitle().endsWith("Roof.ANTLST"));
        takeMessages();

        // A ninth included antenna, at index 50, makes SaveList refuse with one message. The file
        // stays byte for byte as it was, so eight included antennas pass and nine fail.
        const QByteArray before = bytesOf(file);
        AntennaItemType& ninth = ed->model().Antennas[50];
        ninth.Used = true;
        ninth.Include = 255;
        // Set first, so the check afterwards proves a refused save leaves the flag set.
        EditorDataChanged = true;
        EXPECT_FALSE(ed->SaveList());
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("There are more antennas included then possible "));
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_TRUE(EditorDataChanged);
    });
    EXPECT_TRUE(opened);
}

TEST_F(AntennaEditor, NewTablesComeBackFromTheNestedEditorsWithTheListStillChanged) {
    // Registered in place of the real k-factor and correction set editors; TearDown unregisters
    // them before these locals go out of scope.
    NestedEditor kfactor, corrections;
    RegisterEditor(filekind::Kfactor, &kfactor);
    RegisterEditor(filekind::CorrectionSet, &corrections);
    // Builds a three-point table at 20, 500 and 3000 MHz through the list library. Each insert
    // adds one row, whose frequency is then set at index count-1. The table is saved in dir and
    // reported by its bare file name, with the k-factor folder set to dir.
    kfactor.save = [&] {
        // A table of 20 MHz to 3000 MHz saved into the k-factor folder, the process elsewhere.
        ASSERT_EQ(LISTLIB_CALL(KfactorTableClear), 0);
        libs::AnsiText name("ANT1");
        ASSERT_EQ(LISTLIB_CALL(KfactorTableSetName, name.arg()), 0);
        for (double f : {20e6, 500e6, 3000e6}) {
            ASSERT_EQ(LISTLIB_CALL(KfactorInsert), 0);
            int16_t n = 0;
            ASSERT_EQ(LISTLIB_CALL(KfactorTableGetNumberOfKFactors, &n), 0);
            ASSERT_EQ(LISTLIB_CALL(KfactorSetFrequency, int16_t(n - 1), f), 0);
        }
        libs::AnsiText path(dir.filePath("ANT1.kfctab"));
        ASSERT_EQ(LISTLIB_CALL(KfactorTableSaveFile, path.arg()), 0);
        ModelInfo.PcPath[size_t(filekind::Kfactor)] = dir.path();
        NewKFactorFile = "ANT1.kfctab";
    };
    corrections.save = [&] { NewCorrectionSetFile = "SET7.bin"; };
    // The working directory moves to elsewhere, so the bare name ANT1.kfctab can only be found
    // through the k-factor folder; it is restored after run.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    run(file, [&](FmEditorAntenna* ed) {
        // Typing a name into row 2, an unused row in the fixture, makes that antenna used.
        ed->grid()->setCellFocus(2, FmEditorAntenna::ColName);
        QTest::keyClicks(ed->grid()->editCell(2, FmEditorAntenna::ColName), "Disc");
        EXPECT_TRUE(EditorDataChanged);
        EXPECT_TRUE(ed->model().Antennas[2].Used);

        // The row takes the table's first and last frequencies, 20 and 3000 MHz, and its name. The
        // flag is set again even though the nested open cleared it, and the editor kind is back to
        // Antenna.
        ed->BtNewKfactor->click();
        EXPECT_EQ(kfactor.opened, 1);
        const AntennaItemType& a = ed->model().Antennas[2];
        EXPECT_EQ(a.StartFrequency, 20e6);
        EXPECT_EQ(a.StopFrequency, 3000e6);
        EXPECT_EQ(a.KFactorTableName, "ANT1");
        EXPECT_EQ(ed->TbKfactor->text(), "ANT1");
        EXPECT_EQ(ed->TbStopFreq->text(), "3000.000000");
        EXPECT_TRUE(EditorDataChanged);
        EXPECT_EQ(EditorKind.Kind, filekind::Antenna);

        // The row takes the correction set's file name without its extension: SET7.bin gives SET7.
        ed->BtNewCorrectionSet->click();
        EXPECT_EQ(corrections.opened, 1);
        EXPECT_EQ(a.CorrectionSetName, "SET7");
        EXPECT_TRUE(EditorDataChanged);

        // Nothing saved in the nested editor: the row and the flag stay as they were.
        kfactor.save = [] {};
        // Set first, so a nested open that clears the flag must not leave the list counting as
        // unchanged.
        EditorDataChanged = true;
        ed->BtNewKfactor->click();
        EXPECT_EQ(a.KFactorTableName, "ANT1");
        EXPECT_TRUE(EditorDataChanged);

        // After both nested round trips, Close still asks to save.
        seam::scriptMessages({Press::Cancel});
        ed->BtClose->click();
        EXPECT_THAT(takeMessages().at(0).second, Says("Data has changed. Save to file?"));
    });
    QDir::setCurrent(cwd);
    EXPECT_TRUE(opened);
}

TEST_F(AntennaEditor, ATableSavedInTheKfactorEditorGivesTheRowItsRangeAndName) {
    // The real k-factor editor is registered, so its script below drives a real save.
    RegisterEditor(filekind::Kfactor, edListEditor(filekind::Kfactor));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    bool tableSaved = false;
    run(
        file,
        [&](FmEditorAntenna* ed) {
            ed->grid()->setCellFocus(2, FmEditorAntenna::ColName);
            QTest::keyClicks(ed->grid()->editCell(2, FmEditorAntenna::ColName), "Disc");
            EXPECT_TRUE(EditorDataChanged);
            ed->BtNewKfactor->click();
            EXPECT_TRUE(tableSaved);
            const AntennaItemType& a = ed->model().Antennas[2];
            EXPECT_EQ(a.StartFrequency, 20e6);
            EXPECT_EQ(a.StopFrequency, 3000e6);
            EXPECT_EQ(a.KFactorTableName, "ANT1");
            // The name typed before the nested editor opened survives its return.
            EXPECT_EQ(a.Name, "Disc");
            EXPECT_TRUE(EditorDataChanged);
            EXPECT_EQ(EditorKind.Kind, filekind::Antenna);
            takeMessages();
            seam::scriptMessages({Press::Cancel});
            ed->BtClose->click();
            EXPECT_TRUE(ed->isVisible());
            EXPECT_THAT(takeMessages().at(0).second, Says("Data has changed. Save to file?"));
        },
        [&](FmEditorKfactor* k) {
            // Types two rows, 20 and 3000 MHz each with two further values, into the frequency
            // column and the two after it. It then saves into dir through the scripted folder
            // answer and closes.
            k->TbName->setText("ANT1");
            const double rows[][3] = {{20, 1, 2}, {3000, 3, 4}};
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) {
                    k->grid()->setCellFocus(r, FmEditorKfactor::ColFrequency + c);
                    QTest::keyClicks(QApplication::focusWidget(), QString::number(rows[r][c]));
                }
            seam::scriptFolders({dir.path()});
            k->BtSave->click();
            // Set inside the nested script and read by the antenna script after BtNewKfactor
            // returns, because the nested dialog runs within that click.
            tableSaved = QFileInfo::exists(dir.filePath("ANT1.kfctab"));
            k->BtClose->click();
        });
    QDir::setCurrent(cwd);
    EXPECT_TRUE(opened);
}

TEST_F(AntennaEditor, ASetSavedInTheCorrectionSetEditorGivesTheRowItsName) {
    RegisterEditor(filekind::CorrectionSet, edListEditor(filekind::CorrectionSet));
    bool setSaved = false;
    // Set before run, so the fixture's run hands it to the correction set dialog.
    corrections = [&](FmEditorCorrectionSet* c) {
        // The nested editor opens with the changed flag clear.
        EXPECT_FALSE(EditorDataChanged);
        // Saved as Roof7.bin in dir, so the row's link becomes Roof7.
        c->TbFileName->setText("Roof7");
        c->TbAntName->setText("Disc");
        seam::scriptFolders({dir.path()});
        c->BtSave->click();
        setSaved = QFileInfo::exists(dir.filePath("Roof7.bin"));
        c->BtClose->click();
        EXPECT_FALSE(c->isVisible());
    };
    run(file, [&](FmEditorAntenna* ed) {
        ed->grid()->setCellFocus(2, FmEditorAntenna::ColName);
        QTest::keyClicks(ed->grid()->editCell(2, FmEditorAntenna::ColName), "Disc");
        EXPECT_TRUE(EditorDataChanged);
        ed->BtNewCorrectionSet->click();
        EXPECT_TRUE(setSaved);
        EXPECT_TRUE(takeMessages().empty());
        const AntennaItemType& a = ed->model().Antennas[2];
        EXPECT_EQ(a.CorrectionSetName, "Roof7");
        EXPECT_EQ(ed->TbCorrectionSet->text(), "Roof7");
        // The antenna editor's file path is still the antenna list, not the set saved in the
        // nested editor.
        EXPECT_EQ(EditorFilePath, file);
        EXPECT_EQ(a.Name, "Disc");
        EXPECT_TRUE(EditorDataChanged);
        EXPECT_EQ(EditorKind.Kind, filekind::Antenna);
        seam::scriptMessages({Press::Cancel});
        ed->BtClose->click();
        EXPECT_TRUE(ed->isVisible());
        EXPECT_THAT(takeMessages().at(0).second, Says("Data has changed. Save to file?"));
    });
    EXPECT_TRUE(opened);
}

// Select links a correction set only when it reads as the correction set editor reads it: a
// refused file gets that editor's message naming it, and the row, its box, the changed flag
// and the remembered folder stay as they were.
TEST_F(AntennaEditor, SelectLinksACorrectionSetOnlyWhenItReads) {
    // A valid correction set is made by the bound library function; its bytes are the source for
    // the shortened variants below.
    libs::AnsiText setPath(dir.filePath("Mast.bin"));
    const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample(setPath.arg()), 0);
    const QByteArray set = bytesOf(dir.filePath("Mast.bin"));
    MemoryListModel memory;
    ASSERT_TRUE(memory.Clear());
    memory.Name = "Walk";
    memory.Items[0].Used = true;
    memory.Items[0].Frequency = 145e6;
    ASSERT_TRUE(memory.WriteFile(dir.filePath("Walk.memlst")));
    const QDir refused(elsewhere.path());
    // Six files the editor must refuse, all with .bin names, in elsewhere: an empty file, a few
    // arbitrary bytes, half of the valid set, the set less its last byte, a memory list and an
    // antenna list.
    const std::pair<const char*, QByteArray> bads[] = {
        {"Empty.bin", QByteArray()},
        {"Junk.bin", QByteArray("\x01\x02junk\xff\r\n", 9)},
        {"Cut.bin", set.left(set.size() / 2)},
        {"Short.bin", set.left(set.size() - 1)},
        {"Walk.bin", bytesOf(dir.filePath("Walk.memlst"))},
        {"Roof.bin", bytesOf(file)},
    };
    for (const auto& [name, bytes] : bads) writeBytes(refused.filePath(name), bytes);
    takeMessages();

    // Answers the file dialog with path for this one click, then clears the answer so no later
    // dialog receives it.
    auto select = [](FmEditorAntenna* ed, const QString& path) {
        FileSetDialogAnswer([path](int, const QString&, const QString&, const QString&) { return path; });
        ed->BtSelectCorrectionSet->click();
        FileSetDialogAnswer({});
    };
    run(file, [&](FmEditorAntenna* ed) {
        // Row 1 takes the focus, so every link in this test goes to antenna 2.
        ed->grid()->setCellFocus(1, FmEditorAntenna::ColName);
        const AntennaItemType& a = ed->model().Antennas[1];
        select(ed, dir.filePath("Mast.bin"));
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(a.CorrectionSetName, "Mast");
        EXPECT_EQ(ed->TbCorrectionSet->text(), "Mast");
        EXPECT_TRUE(EditorDataChanged);
        // An accepted set also makes dir the remembered correction set folder.
        EXPECT_EQ(ModelInfo.PcPath[size_t(filekind::CorrectionSet)], dir.path());
        EXPECT_EQ(EditorKind.Kind, filekind::Antenna);

        // Cleared so that each refusal must leave it clear. Every refused file gives the
        // read-error message with its name and changes nothing else.
        EditorDataChanged = false;
        for (const auto& [name, bytes] : bads) {
            SCOPED_TRACE(name);
            select(ed, refused.filePath(name));
            expectMessage(takeMessages(), "Undefined Error in reading file %s.", name);
            EXPECT_EQ(a.CorrectionSetName, "Mast");
            EXPECT_EQ(ed->TbCorrectionSet->text(), "Mast");
            EXPECT_FALSE(EditorDataChanged);
            EXPECT_EQ(ModelInfo.PcPath[size_t(filekind::CorrectionSet)], dir.path());
            EXPECT_EQ(EditorKind.Kind, filekind::Antenna);
        }
    });
}

// Keyboard only: a name typed into antenna 1, Tab to the properties and a range typed there.
// The range is antenna 1's, the properties say so, and Tab left the other rows alone; back
// from the properties, the focus returns to the row they edit.
TEST_F(AntennaEditor, TabFromARowReachesThatRowsPropertiesWhichNameIt) {
    run(QString(), [&](FmEditorAntenna* ed) {
        QLineEdit* name0 = ed->grid()->editCell(0, FmEditorAntenna::ColName);
        // From the list name, at most 10 Tabs must reach row 0's name cell; the assertion stops
        // the script if they do not.
        ed->TbName->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 10 && QApplication::focusWidget() != name0; ++i) key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), name0);
        QTest::keyClicks(name0, "Dipole");
        int presses = 0;
        // Tab is pressed up to 60 times, but exactly two presses must lead from the row's name
        // cell to its start frequency.
        for (; presses < 60 && QApplication::focusWidget() != ed->TbStartFreq; ++presses) key(Qt::Key_Tab);
        EXPECT_EQ(presses, 2) << "Tab from the row to its start frequency";
        ASSERT_EQ(QApplication::focusWidget(), ed->TbStartFreq);
        EXPECT_EQ(ed->FrProperties->title(), "Properties - Number 1");
        // Typed in MHz: 150 and 450 are stored as 150e6 and 450e6 Hz.
        QTest::keyClicks(ed->TbStartFreq, "150");
        key(Qt::Key_Tab);
        QTest::keyClicks(ed->TbStopFreq, "450");
        key(Qt::Key_Tab);
        const AntennaItemType& a = ed->model().Antennas[0];
        EXPECT_EQ(a.Name, "Dipole");
        EXPECT_EQ(a.StartFrequency, 150e6);
        EXPECT_EQ(a.StopFrequency, 450e6);
        // Every other row stays unused, so the Tabs through the grid touched only row 0.
        for (size_t r = 1; r < ed->model().Antennas.size(); ++r) EXPECT_FALSE(ed->model().Antennas[r].Used) << r;
        EXPECT_EQ(ed->currentRow(), 0);
        EXPECT_TRUE(messageIds().empty());

        // Shift+Tab from the panel comes back to the row it edits; Down there moves both on.
        ed->TbAntennaName->setFocus(Qt::TabFocusReason);
        // Shift+Tab from the panel's name field returns to row 0's cell. The two Downs then move
        // to row 2, which the panel title shows as Number 3.
        QTest::keyClick(ed->TbAntennaName, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), name0);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_EQ(ed->FrProperties->title(), "Properties - Number 3");
        QTest::keyClicks(QApplication::focusWidget(), "Loop");
        // Two Tabs from row 2's name cell reach the start frequency, as they did from row 0.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ed->TbStartFreq);
        QTest::keyClicks(ed->TbStartFreq, "30");
        key(Qt::Key_Tab);
        EXPECT_EQ(ed->model().Antennas[2].Name, "Loop");
        EXPECT_EQ(ed->model().Antennas[2].StartFrequency, 30e6);
        // Row 0's range stays as typed before.
        EXPECT_EQ(ed->model().Antennas[0].StartFrequency, 150e6);
    });
    EXPECT_TRUE(opened);
}

// A click on a row's cell and what is typed then reach that row and its panel also where no
// focus event comes (Qt counts no window active, as an X server without a window manager
// leaves it once the Open dialog closed): after an Open, a Delete and a scroll, and on the
// include box. So do keys typed into a cell that got the focus with no click and no focus
// event. The panel then edits that row too.
TEST_F(AntennaEditor, ARowClickedOrTypedIntoTakesThePanelAndTheTextWithoutAFocusEvent) {
    // The list Pair has two used antennas in rows 0 and 1, both 144 to 146 MHz.
    AntennaListModel pair;
    pair.Name = "Pair";
    for (auto [n, name] : {std::pair{0, "Yagi 2m"}, std::pair{1, "Discone"}}) {
        pair.Antennas[size_t(n)].Used = true;
        pair.Antennas[size_t(n)].Name = name;
        pair.Antennas[size_t(n)].StartFrequency = 144e6;
        pair.Antennas[size_t(n)].StopFrequency = 146e6;
    }
    const QString pairFile = dir.filePath("Pair.antlst");
    ASSERT_TRUE(pair.WriteAntennaNKFile(pairFile));
    enum class Before { Open, Delete, Scroll, Include };
    const struct {
        Before before;
        bool click;  // false: the cell gets the focus with neither a click nor a focus event
        const char* what;
    } roads[] = {
        {Before::Open, true, "a click after an Open"},
        {Before::Delete, true, "a click after a Delete of antenna 1"},
        {Before::Scroll, true, "a click after a scroll by one row"},
        {Before::Include, true, "a click on the include box"},
        {Before::Open, false, "keys alone after an Open"},
        {Before::Delete, false, "keys alone after a Delete of antenna 1"},
        {Before::Scroll, false, "keys alone after a scroll by one row"},
    };
    // Each road runs a fresh editor, opens Pair through the Open button and starts with row 0
    // current.
    for (const auto& [before, click, road] : roads) {
        SCOPED_TRACE(road);
        run(QString(), [&](FmEditorAntenna* ed) {
            FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return pairFile; });
            ed->BtOpen->click();
            ASSERT_EQ(ed->model().Antennas[1].Name, "Discone");
            ASSERT_EQ(ed->currentRow(), 0);
            // Delete removes antenna 1 at row 0, so antenna 2 stays in row 1 and the target is
            // unchanged.
            if (before == Before::Delete) ed->BtDelete->click();
            if (before == Before::Scroll) ed->grid()->scrollTo(1);
            // The on-screen line of row 1: 1 with no scroll, 0 after the one-row scroll.
            const int line = 1 - ed->grid()->topRow();
            // Leaves no window active, so the click or keys below arrive with no focus event.
            QApplication::setActiveWindow(nullptr);
            // Cleared so that any change must come from the click or the keys.
            EditorDataChanged = false;
            if (before == Before::Include) {
                // A click on row 1's include box alone selects that row for the panel and includes
                // only antenna 2; this road ends here.
                QTest::mouseClick(ed->grid()->checkCell(line, FmEditorAntenna::ColInclude), Qt::LeftButton);
                EXPECT_EQ(ed->FrProperties->title(), "Properties - Number 2");
                EXPECT_NE(ed->model().Antennas[1].Include, 0);
                EXPECT_EQ(ed->model().Antennas[0].Include, 0);
                EXPECT_TRUE(EditorDataChanged);
                return;
            }
            QLineEdit* cell = ed->grid()->editCell(line, FmEditorAntenna::ColName);
            if (click) {
                QTest::mouseClick(cell, Qt::LeftButton);
            } else {
                // The window's focus moves to the cell while no window counts as active.
                cell->setFocus();
                ASSERT_EQ(ed->window()->focusWidget(), cell);
                // Row 0 is still current, which shows no focus event chose the row, so the
                // keystroke alone must do it.
                ASSERT_EQ(ed->currentRow(), 0) << "a focus event came";
            }
            // Sent to the window, which delivers it to its focus widget, the cell.
            QTest::keyClick(ed->windowHandle(), 'Z');
            EXPECT_TRUE(cell->text().endsWith('Z')) << cell->text().toStdString();
            EXPECT_EQ(ed->FrProperties->title(), "Properties - Number 2");
            EXPECT_EQ(ed->TbAntennaName->text(), cell->text());
            EXPECT_EQ(ed->model().Antennas[1].Name, cell->text());
            EXPECT_TRUE(EditorDataChanged);
            // The panel edits the clicked row, not the one before.
            QTest::mouseClick(ed->TbAntennaName, Qt::LeftButton);
            ed->TbAntennaName->end(false);
            QTest::keyClick(ed->windowHandle(), 'Q');
            EXPECT_TRUE(ed->model().Antennas[1].Name.endsWith("ZQ")) << ed->model().Antennas[1].Name.toStdString();
            EXPECT_EQ(ed->model().Antennas[0].Name, before == Before::Delete ? "" : "Yagi 2m");
            EXPECT_EQ(cell->text(), ed->model().Antennas[1].Name);
        });
    }
}

}  // namespace

namespace {

// Each property field and each pane is read by its own label, not by the frame around it.
TEST_F(AntennaEditor, PropertyFieldsAndPanesAreNamedByTheirOwnLabels) {
    run(file, [&](FmEditorAntenna* ed) {
        // Lists the controls inside the properties frame that have no accessible name; the list is
        // printed on failure.
        const auto unnamed = a11y::unnamedControls(ed->FrProperties);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        // Each field paired with the label that must name it; the k-factor box is named by
        // LbFileName.
        const std::pair<QWidget*, QLabel*> labelled[] = {
            {ed->TbAntennaName, ed->LbAntennaName}, {ed->TbStartFreq, ed->LbStartFreq},
            {ed->TbStopFreq, ed->LbStopFreq},       {ed->TbFreqOffset, ed->LbFreqOffset},
            {ed->CbPassiveBits, ed->LbPassiveBits}, {ed->CbActiveBits, ed->LbActiveBits},
            {ed->TbAntennaCode, ed->LbAntennaCode}, {ed->TbNorthOffset, ed->LbNorthOffset},
            {ed->TbKfactor, ed->LbFileName},        {ed->TbCorrectionSet, ed->LbCorrectionSetFileName}};
        // Compared as std::string so that gtest prints both names when they differ.
        for (auto [w, label] : labelled) EXPECT_EQ(a11y::nameOf(w).toStdString(), label->text().toStdString()) << w->objectName().toStdString();
        // The two group boxes are named by their own titles.
        EXPECT_EQ(a11y::nameOf(ed->FrKfactorTable).toStdString(), ed->FrKfactorTable->title().toStdString());
        EXPECT_EQ(a11y::nameOf(ed->FrCorrectionSet).toStdString(), ed->FrCorrectionSet->title().toStdString());
    });
    EXPECT_TRUE(opened);
}

}  // namespace
