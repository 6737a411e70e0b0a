// The antenna editor in the program's main window through a real X server, clicked and typed
// into with the XTest extension (xdotool): after an Open, a Delete or a scroll by the wheel, a
// click on antenna 2's name and what is typed then reach antenna 2 and its property panel, also
// where Qt counts no window as active while the X server brings the keys and clicks to the
// editor (as an X server without a window manager leaves it once a dialog above closed).
#include "editors/antenna_editor.h"
#include "editors/editor_state.h"
#include "shell/dialog_stack.h"
#include "shell/file_menu.h"
#include "shell/keyboard_hook.h"
#include "shell/message_box.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "screens/window_table.h"
#include "x_input.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test starts from reset dialogs, window table and message-box answers, with value limits
// read and the keyboard hooked. TearDown removes the test's file dialog answer and the hook, and
// resets the dialogs again.
class XAntennaGrid : public ::testing::Test {
protected:
    void SetUp() override {
        seam::deactivate();  // the clicks answer the boxes
        DlgReset();
        WinInitTable();
        YesToAll = NoToAll = DefaultToNo = RememberedAnswer = 0;
        MessageBoxState = MessageBoxType{};
        EdReadValueLimits();
        PrjHookKeyboard();
    }
    void TearDown() override {
        // Replaced with an empty answer so that no later test calls a lambda holding a reference
        // to the finished test's local pairFile.
        FileSetDialogAnswer({});
        PrjUnhookKeyboard();
        DlgReset();
    }
};

TEST_F(XAntennaGrid, AClickedRowTakesThePanelAndEveryTypedCharacter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AntennaListModel pair;
    pair.Name = "Pair";
    // Index 1, "Discone", is antenna 2, the row that the clicks and typing below must reach.
    for (auto [n, name] : {std::pair{0, "Yagi 2m"}, std::pair{1, "Discone"}}) {
        pair.Antennas[size_t(n)].Used = true;
        pair.Antennas[size_t(n)].Name = name;
        pair.Antennas[size_t(n)].StartFrequency = 144e6;
        pair.Antennas[size_t(n)].StopFrequency = 146e6;
    }
    const QString pairFile = dir.filePath("Pair.antlst");
    ASSERT_TRUE(pair.WriteAntennaNKFile(pairFile));
    // Each file dialog the editor asks for answers with pairFile, so the editor's Open loads this
    // two-antenna list.
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return pairFile; });

    enum class Before { Open, Delete, Wheel };
    const std::pair<Before, const char*> roads[] = {{Before::Open, "after an Open"},
                                                    {Before::Delete, "after a Delete of antenna 1"},
                                                    {Before::Wheel, "after the wheel turned the list on and back"}};
    XMainWindow main;
    // Six runs: each of the three roads with Qt's active window kept, and then cleared. Each run
    // opens the editor from the menu again.
    for (const auto& [before, road] : roads) {
        for (const bool noneActive : {false, true}) {
            SCOPED_TRACE(std::string(road) + (noneActive ? ", no window active" : ""));
            // Reactivated on every run, because closing the previous run's editor can leave Qt or
            // the X server focused elsewhere.
            ASSERT_TRUE(xactivate(main.get()));
            QPointer<FmEditorAntenna> editor;
            bool seen = false;
            QStringList questions;
            QTimer boxes;
            // Every 50 ms, a visible message box that is the modal widget has its text recorded
            // and is answered No.
            QObject::connect(&boxes, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                    questions << box->LbMsg->text();
                    box->BtNo->click();
                }
            });
            QTimer script;
            script.setSingleShot(true);
            // Runs inside the editor's modal loop and polls every 20 ms until the editor shows. An
            // ASSERT here returns only from this lambda, which leaves the watchdog to close the
            // editor.
            QObject::connect(&script, &QTimer::timeout, [&] {
                auto* ed = qobject_cast<FmEditorAntenna*>(QApplication::activeModalWidget());
                if (!ed || !ed->isVisible()) {
                    script.start(20);
                    return;
                }
                editor = ed;
                seen = true;
                ASSERT_TRUE(xactivate(ed)) << "the editor did not become the active window";
                xclick(ed->BtOpen);
                ASSERT_TRUE(QTest::qWaitFor([&] { return ed->model().Antennas[1].Name == "Discone"; }, 10000));
                if (before == Before::Delete) {
                    xclick(ed->BtDelete);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !ed->model().Antennas[0].Used; }, 10000));
                }
                if (before == Before::Wheel) {
                    // X buttons 5 and 4 are the wheel down and up. The list is turned until its
                    // top row moves, then turned back to row 0.
                    xclick(ed->grid()->editCell(5, FmEditorAntenna::ColName));
                    xkeys({QStringLiteral("click"), QStringLiteral("5")});
                    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->grid()->topRow() > 0; }, 10000));
                    xkeys({QStringLiteral("click"), QStringLiteral("4")});
                    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->grid()->topRow() == 0; }, 10000));
                }
                // Qt now counts no window as active, while the X server still sends the keys and
                // clicks to the editor.
                if (noneActive) QApplication::setActiveWindow(nullptr);
                EditorDataChanged = false;
                const int line = 1 - ed->grid()->topRow();
                ASSERT_GE(line, 0);
                QLineEdit* cell = ed->grid()->editCell(line, FmEditorAntenna::ColName);
                xclick(cell);
                xkeys({QStringLiteral("type"), QStringLiteral("Z")});
                ASSERT_TRUE(QTest::qWaitFor([&] { return cell->text().endsWith('Z'); }, 10000));
                // The panel must follow the clicked row; its title numbers antennas from 1.
                EXPECT_EQ(ed->FrProperties->title(), "Properties - Number 2");
                EXPECT_EQ(ed->TbAntennaName->text(), cell->text());
                EXPECT_EQ(ed->model().Antennas[1].Name, cell->text());
                // Reset just before the click, so only this typing can have set it.
                EXPECT_TRUE(EditorDataChanged);
                // The panel edits that row.
                xclick(ed->TbAntennaName);
                // End puts the cursor after the Z, so the name ends in "ZQ" only if the panel's
                // edit is written back to row 2.
                xkeys({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("type"), QStringLiteral("Q")});
                ASSERT_TRUE(QTest::qWaitFor([&] { return ed->TbAntennaName->text().endsWith('Q'); }, 10000));
                EXPECT_TRUE(ed->model().Antennas[1].Name.endsWith("ZQ")) << ed->model().Antennas[1].Name.toStdString();
                // Antenna 1 is emptied by the Delete road and untouched by the others.
                EXPECT_EQ(ed->model().Antennas[0].Name, before == Before::Delete ? "" : "Yagi 2m");
                // Escape asks whether to save; the boxes timer answers No.
                xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
            });
            QTimer watchdog;
            watchdog.setSingleShot(true);
            // Clears EditorDataChanged so that unloading asks nothing, cancels any box, then
            // unloads the editor so the wait below can end.
            QObject::connect(&watchdog, &QTimer::timeout, [&] {
                ADD_FAILURE() << "the editor was still open after 30 s";
                EditorDataChanged = false;
                if (auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget())) box->BtCancel->click();
                if (editor) DlgUnload(editor, 0);
            });
            watchdog.start(30000);
            boxes.start(50);
            script.start(0);
            // The action triggers from the event loop inside the wait below, so the timers run
            // within the editor's modal loop.
            main.choose(EditorMenuItem(*ListOf(filekind::Antenna)).c_str());
            EXPECT_TRUE(QTest::qWaitFor([&] { return seen && DialogCount == 0; }, 40000)) << "the editor did not show or close";
            // The only question asked is the save question that follows Escape.
            EXPECT_EQ(questions, QStringList{QStringLiteral("Data has changed. Save to file?")});
        }
    }
}

}  // namespace
