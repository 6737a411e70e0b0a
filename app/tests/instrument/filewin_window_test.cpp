// The file window of each list kind, offscreen against the simulated instrument: both
// panes filled, columns and buttons of the kind, buttons that follow the selection, a
// transfer started from the window, and the window without an instrument.
#include "whole_files.h"
#include "editors/editor_entries.h"
#include "editors/memory_editor.h"
#include "editors/memory_list_model.h"
#include "instrument/connections.h"
#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/file_window.h"
#include "instrument/folder_combos.h"
#include "instrument/list_names.h"
#include "instrument/transfer_engine.h"
#include "screens/screen_services.h"
#include "screens/screen_shot_viewer.h"
#include "shell/dialog_stack.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/keyboard_hook.h"
#include "shell/shell_hooks.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "shell/status_bar.h"
#include "file_window_end.h"
#include "transfer_sim.h"
#include "entry_spies.h"
#include "accessible_walk.h"
#include "file_steps.h"
#include "root_namespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <string_view>

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QWindow>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A key pressed and released as the desktop delivers it: every press its own time stamp.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    static quint64 stamp = 1000;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, modifiers);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(target, &e);
    }
}

bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct KindCase {
    FileKind kind;
    const char* simKind;
    const char* instrumentFile;
    const char* pcFile;
    const char* caption;
};
const KindCase kKinds[] = {
    {1, "antenna", "ANT.ANTLST", "a.antlst", "Antenna list Control"},
    {2, "kfactor", "T1.KFCTAB", "k.kfctab", "K-factor table Control"},
    {3, "memory", "MEM.MEMLST", "m.memlst", "Memory list Control"},
    {4, "suppress", "SUP.SUPLST", "s.suplst", "Suppress list Control"},
    {6, "corrset", "C1.BIN", "c.bin", "Correction set Control"},
};

class FileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        DlgReset();
    }
    void TearDown() override {
        EndFileWindow();
        trftest::disconnect();
        seam::deactivate();
    }
    void pcFile(const QString& name, const QByteArray& data = "x") { writeBytes(pc.filePath(name), data); }
    static QStringList rows(QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    }
    static QTreeWidgetItem* row(QTreeWidget* list, const QString& text) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
        return nullptr;
    }
    // Opens the window of a kind; body runs once both panes are listed, then the window closes.
    // The body runs from the window's own loop, not inside the first listing.
    void open(FileKind kind, const std::function<void(FmControlGeneral*)>& body) {
        bool shown = false, ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            auto* w = qobject_cast<FmControlGeneral*>(d);
            if (!w || shown) return;
            shown = true;
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [w, poll, &body, &ran] {
                if (w->firstActivation()) return;
                poll->stop();
                poll->deleteLater();
                body(w);
                ran = true;
                w->BtClose->click();
            });
            poll->start(10);
        });
        ModShowControlWindow(kind);
        seam::setDialogResponder(nullptr);
        EXPECT_TRUE(ran) << (shown ? "the window closed before the body ran" : "the window did not open");
    }
    trftest::Sim sim;
    QTemporaryDir pc;
    trftest::OwnTrash trash;
};

TEST_F(FileWindow, EveryKindFillsBothPanesWithItsColumnsAndButtons) {
    ASSERT_GT(sim.port(), 0);
    for (const KindCase& k : kKinds) {
        sim.put(k.simKind, k.instrumentFile, "list");
        pcFile(k.pcFile);
    }
    QDir(pc.path()).mkdir("Folder");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    for (const KindCase& k : kKinds) {
        ModelInfo.PcPath[size_t(k.kind)] = pc.path();
        open(k.kind, [&](FmControlGeneral* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), k.caption);
            EXPECT_EQ(rows(w->LvInstr), QStringList{k.instrumentFile});
            EXPECT_EQ(rows(w->LvPc), QStringList({"Folder", k.pcFile}));
            const bool namesOnly = k.kind == 1 || k.kind == 3 || k.kind == 4;
            for (QTreeWidget* list : {w->LvInstr, w->LvPc}) {
                EXPECT_EQ(list->isColumnHidden(1), namesOnly) << k.caption;
                EXPECT_EQ(list->isColumnHidden(2), namesOnly);
                EXPECT_TRUE(list->isColumnHidden(3));
                if (namesOnly) {
                    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << k.caption;
                }
            }
            EXPECT_EQ(w->BtInstrDel->isVisibleTo(w), !namesOnly) << k.caption;
            EXPECT_FALSE(w->CmbInstr->isVisibleTo(w));
            EXPECT_TRUE(w->CmbPc->isVisibleTo(w));
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(w->BtPcEdit[size_t(i)]->isVisibleTo(w), i == FmControlGeneral::GetBtPcEditNumber(k.kind));
            // Every control a pane shows lies inside the pane.
            for (QGroupBox* frame : {w->FrInstr, w->FrPc})
                for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (c->isVisibleTo(w)) {
                        EXPECT_TRUE(frame->rect().contains(c->geometry()))
                            << k.caption << " " << c->metaObject()->className() << " " << c->toolTip().toStdString();
                    }
            EXPECT_EQ(w->BtUl->text().toStdString(), "<<");
            EXPECT_EQ(w->BtDl->text().toStdString(), ">>");
            // Nothing selected: no transfer possible.
            EXPECT_FALSE(w->BtUl->isEnabled());
            EXPECT_FALSE(w->BtDl->isEnabled());
            row(w->LvInstr, k.instrumentFile)->setSelected(true);
            row(w->LvPc, k.pcFile)->setSelected(true);
            w->UpdateTransferButtons();
            EXPECT_TRUE(w->BtDl->isEnabled());
            EXPECT_TRUE(w->BtUl->isEnabled());
            w->LvInstr->clearSelection();
            w->UpdateTransferButtons();
            EXPECT_FALSE(w->BtDl->isEnabled());
        });
        EXPECT_EQ(ModelInfo.PcPath[size_t(k.kind)].toStdString(), QDir::cleanPath(pc.path()).toStdString());
        EXPECT_EQ(ModelInfo.InstrPath[size_t(k.kind)].toStdString(), "\\Public");
    }
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(FileWindow, UploadButtonFollowsTheOneListRule) {
    ASSERT_GT(sim.port(), 0);
    for (const char* n : {"a.memlst", "b.memlst", "t1.kfctab", "t2.kfctab"}) pcFile(n);
    QDir(pc.path()).mkdir("Folder");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    const struct {
        FileKind kind;
        QStringList selected;
        bool enabled;
    } cases[] = {
        {3, {"a.memlst"}, true},
        {3, {"a.memlst", "b.memlst"}, false},
        {3, {"a.memlst", "Folder"}, true},
        {3, {"Folder"}, false},
        {2, {"t1.kfctab", "t2.kfctab"}, true},
    };
    for (const auto& c : cases) {
        ModelInfo.PcPath[size_t(c.kind)] = pc.path();
        sim.clearLog();
        open(c.kind, [&](FmControlGeneral* w) {
            for (const QString& n : c.selected) row(w->LvPc, n)->setSelected(true);
            w->UpdateTransferButtons();
            EXPECT_EQ(w->BtUl->isEnabled(), c.enabled) << c.selected.join(',').toStdString();
            // Two memory lists at once (or no file): the click does nothing at all.
            if (!c.enabled) {
                w->BtUl_Click();
                EXPECT_EQ(DialogCount, 1);
                EXPECT_TRUE(seam::messageLog().empty());
            }
            w->LvPc->clearSelection();
        });
        EXPECT_TRUE(sim.received().filter("CONF ").isEmpty());
    }
}

TEST_F(FileWindow, DownloadAndUploadFromTheWindowRefillThePanes) {
    ASSERT_GT(sim.port(), 0);
    sim.put("kfactor", "T1.KFCTAB", "instrument table");
    pcFile("mine.kfctab", "pc table");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[2] = pc.path();
    open(2, [&](FmControlGeneral* w) {
        row(w->LvInstr, "T1.KFCTAB")->setSelected(true);
        w->BtDl_Click();
        EXPECT_TRUE(waitUntil([w] { return row(w->LvPc, "T1.KFCTAB") != nullptr; }));
        row(w->LvPc, "mine.kfctab")->setSelected(true);
        w->UpdateTransferButtons();
        ASSERT_TRUE(w->BtUl->isEnabled());
        w->BtUl_Click();
        EXPECT_TRUE(waitUntil([w] { return row(w->LvInstr, "mine.kfctab") != nullptr; }));
        EXPECT_EQ(DialogCount, 1);
        EXPECT_TRUE(w->FrPc->isEnabled());
        EXPECT_TRUE(w->BtClose->isEnabled());
    });
    QFile f(pc.filePath("T1.KFCTAB"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("instrument table"));
    EXPECT_EQ(sim.get("kfactor", "mine.kfctab"), QByteArray("pc table"));
}

// An instrument that trickles its answer, each byte well inside the time-out between bytes,
// where the call used to wait for the last byte and take what came. The download ends at
// its deadline with the time-out message, keeps the PC's old list and leaves no other file.
TEST_F(FileWindow, TricklingDownloadEndsAtItsDeadlineAndKeepsTheOldList) {
    trftest::Sim dripping({"--fault", "MEM:CONF?=drip:0.3"});
    ASSERT_GT(dripping.port(), 0);
    dripping.put("memory", "MEM.MEMLST", QByteArray(100, 'm'));
    pcFile("MEM.MEMLST", "old list");
    ASSERT_EQ(trftest::connectTo(dripping.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    TrfSetTimeoutCapForTests(1000);
    open(3, [&](FmControlGeneral* w) {
        seam::scriptMessages({seam::Press::Yes, seam::Press::Ok});
        row(w->LvInstr, "MEM.MEMLST")->setSelected(true);
        w->BtDl_Click();
        EXPECT_TRUE(waitUntil([] { return seam::messageLog().size() == 2; }, 30000));
    });
    TrfSetTimeoutCapForTests(0);
    ASSERT_EQ(seam::messageLog().size(), 2u);
    EXPECT_TRUE(seam::messageLog()[1].text.startsWith("Communication error:\nTime out waiting for response from"))
        << seam::messageLog()[1].text.toStdString();
    QFile old(pc.filePath("MEM.MEMLST"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old list"));
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"MEM.MEMLST"}));
}

// The catalog the window reads first, trickled: it ends at its deadline (three time-outs of
// the connection) with the pane empty, where it used to list what came at last.
TEST_F(FileWindow, TricklingCatalogEndsAtItsDeadline) {
    trftest::Sim dripping({"--fault", "MEM:CONF:CAT?=drip:0.3"});
    ASSERT_GT(dripping.port(), 0);
    dripping.put("memory", "MEM.MEMLST", "m");
    ASSERT_EQ(trftest::connectTo(dripping.port(), 1000), 0);
    open(3, [&](FmControlGeneral* w) { EXPECT_EQ(w->LvInstr->topLevelItemCount(), 0); });
    EXPECT_TRUE(seam::messageLog().empty());
}

TEST_F(FileWindow, NewFolderAndFolderNavigationInThePcPane) {
    ASSERT_GT(sim.port(), 0);
    QDir(pc.path()).mkdir("Sub");
    pcFile("Sub/inner.memlst");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    open(3, [&](FmControlGeneral* w) {
        w->LvPc->setCurrentItem(row(w->LvPc, "Sub"));
        w->BtPcDirOpen_Click();
        EXPECT_EQ(PcFolder.toStdString(), QDir::cleanPath(pc.filePath("Sub")).toStdString());
        EXPECT_EQ(rows(w->LvPc), QStringList{"inner.memlst"});
        EXPECT_EQ(w->CmbPc->toolTip(), PcFolder);
        w->BtPcDirUp_Click();
        EXPECT_EQ(PcFolder.toStdString(), QDir::cleanPath(pc.path()).toStdString());
        EXPECT_EQ(w->CmbPc->property("Tag").toString().toStdString(), "1");
        w->BtPcDirNew_Click();
        EXPECT_TRUE(QFileInfo(pc.filePath("New Folder")).isDir());
        EXPECT_TRUE(row(w->LvPc, "New Folder")->isSelected());
        // Typing the name renames the folder; the pane is listed again.
        w->LvPc_AfterLabelEdit(PcFolder, "FNew Folder", "Named");
        EXPECT_TRUE(QFileInfo(pc.filePath("Named")).isDir());
        EXPECT_TRUE(row(w->LvPc, "Named"));
    });
}

TEST_F(FileWindow, KeysHeadersAndMessagesOfThePanes) {
    ASSERT_GT(sim.port(), 0);
    sim.put("memory", "MEM.MEMLST", "list");
    sim.put("kfactor", "B.KFCTAB", "b");
    sim.put("kfactor", "A.KFCTAB", "a");
    pcFile("z.kfctab");
    QDir(pc.path()).mkdir("Folder");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    open(3, [&](FmControlGeneral* w) {
        // Delete works in the instrument pane of every kind; a memory list cannot go.
        row(w->LvInstr, "MEM.MEMLST")->setSelected(true);
        seam::scriptMessages({seam::Press::Yes});
        w->Lv_KeyDown(w->LvInstr, Qt::Key_Delete, Qt::NoModifier);
        QStringList texts;
        for (const auto& m : seam::messageLog()) texts << m.text;
        EXPECT_EQ(texts.join('|').toStdString(),
                  "Are you sure you want to delete the selected item(s)?|Instrument can't delete MEM.MEMLST");
        EXPECT_EQ(rows(w->LvInstr), QStringList{"MEM.MEMLST"});
        // Edit with nothing selected explains itself with the kind's noun.
        seam::messageLog().clear();
        w->LvPc->clearSelection();
        w->BtPcEdit_Click();
        ASSERT_EQ(seam::messageLog().size(), 1u);
        EXPECT_EQ(seam::messageLog()[0].text.toStdString(),
                  "You must select a Memory list in order to edit it\nor use the 'New' button to create a new Memory list.");
        // No closing while a connection attempt runs.
        Connections.Connecting = true;
        w->BtClose->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(DlgTop(), w);
        Connections.Connecting = false;
    });
    ModelInfo.PcPath[2] = pc.path();
    open(2, [&](FmControlGeneral* w) {
        EXPECT_EQ(rows(w->LvPc), QStringList({"Folder", "z.kfctab"}));
        EXPECT_EQ(rows(w->LvInstr), QStringList({"A.KFCTAB", "B.KFCTAB"}));
        w->Lv_ColumnClick(w->LvInstr, 1);  // "Name": by the sort key, the other way now
        EXPECT_EQ(rows(w->LvInstr), QStringList({"B.KFCTAB", "A.KFCTAB"}));
        w->Lv_ColumnClick(w->LvPc, 1);
        EXPECT_EQ(rows(w->LvPc), QStringList({"z.kfctab", "Folder"}));
        w->Lv_KeyDown(w->LvPc, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(TrfCountSelectedFiles(w->LvPc), 1);
        EXPECT_FALSE(row(w->LvPc, "Folder")->isSelected());
        EXPECT_TRUE(w->BtUl->isEnabled());
        // The window cannot become smaller than it opened.
        const QSize opened = w->size();
        w->resize(opened.width() - 100, opened.height() - 100);
        QCoreApplication::processEvents();
        EXPECT_GE(w->width(), opened.width());
        EXPECT_GE(w->height(), opened.height());
        // At the top of a drive there is no way up.
        seam::messageLog().clear();
        PcFolder = PcDriveRoot(pc.path());
        w->BtPcDirUp_Click();
        ASSERT_EQ(seam::messageLog().size(), 1u);
        EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Already at top level");
        PcFolder = QDir::cleanPath(pc.path());
    });
}

TEST_F(FileWindow, NamesOnlyPanesSortByNameNotByTheirHiddenDates) {
    // File times in the opposite order of the names: a sort by date would show b before a.
    pcFile("a.memlst");
    pcFile("b.memlst");
    QDir(pc.path()).mkdir("Folder");
    for (auto [name, day] : {std::pair{"a.memlst", 20}, std::pair{"b.memlst", 5}}) {
        QFile f(pc.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, day), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    open(3, [&](FmControlGeneral* w) {
        EXPECT_EQ(rows(w->LvPc), QStringList({"Folder", "a.memlst", "b.memlst"}));
        w->Lv_ColumnClick(w->LvPc, 1);  // "Name": the other way now
        EXPECT_EQ(rows(w->LvPc), QStringList({"b.memlst", "a.memlst", "Folder"}));
    });
}

TEST_F(FileWindow, OnlyItsOwnDialogsClosingListThePanesAgain) {
    ASSERT_GT(sim.port(), 0);
    sim.put("memory", "MEM.MEMLST", "list");
    pcFile("m.memlst");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    open(3, [&](FmControlGeneral* w) {
        auto catalogQueries = [&] { return sim.received().filter(QStringLiteral("MEM:CONF:CAT?")).size(); };
        const qsizetype listed = catalogQueries();
        row(w->LvPc, "m.memlst")->setSelected(true);
        // The desktop handing the focus back (from another application) is no activation:
        // the selection stays and the instrument is not asked again.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(w, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &activate);
        QCoreApplication::processEvents();
        EXPECT_TRUE(row(w->LvPc, "m.memlst")->isSelected());
        EXPECT_EQ(catalogQueries(), listed);
        // A window of the program opened above it and closed again: both panes are listed anew.
        QDialog child(w);
        child.show();
        child.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == child.windowHandle(); }));
        child.close();
        w->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return catalogQueries() > listed; }));
        EXPECT_TRUE(waitUntil([&] { return !row(w->LvPc, "m.memlst")->isSelected(); }));
        // A finished label edit lists the pane again and leaves the keyboard focus in it.
        w->LvPc->setFocus();
        ASSERT_TRUE(waitUntil([w] { return w->LvPc->hasFocus(); }));
        w->LvPc_AfterLabelEdit(PcFolder, "m.memlst", QStringLiteral("renamed.memlst"));
        EXPECT_TRUE(w->LvPc->hasFocus());
    });
}

TEST_F(FileWindow, WhatsThisAndF1ShowTheHelpOfTheControl) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[2] = pc.path();
    HelpSpy help;
    int& shown = help.shown;
    open(2, [&](FmControlGeneral* w) {
        const struct {
            QWidget* control;
            int id;
        } cases[] = {{w->BtPcRef, 12425}, {w->LvPc->viewport(), 12430}, {w->BtInstrDel, 12421}, {w->BtDl, 12418}};
        for (const auto& c : cases) {
            shown = 0;
            const QPoint inside = c.control->rect().center();
            QHelpEvent click(QEvent::WhatsThis, inside, c.control->mapToGlobal(inside));
            QCoreApplication::sendEvent(c.control, &click);
            EXPECT_EQ(shown, c.id) << c.control->metaObject()->className();
        }
        // F1 finds the same topic through the focused control.
        shown = 0;
        w->LvPc->setFocus();
        EXPECT_TRUE(ShellHelpForFocus(w));
        EXPECT_EQ(shown, 12430);
    });
}

// Refresh with the link gone says so and shows no rows: what the instrument holds is unknown.
TEST_F(FileWindow, RefreshWithTheLinkGoneSaysSoAndListsNothing) {
    ASSERT_GT(sim.port(), 0);
    sim.put("kfactor", "A.KFCTAB", "a");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[2] = pc.path();
    open(2, [&](FmControlGeneral* w) {
        sim.put("kfactor", "B.KFCTAB", "b");
        w->BtInstrRef_Click();
        EXPECT_EQ(rows(w->LvInstr), QStringList({"A.KFCTAB", "B.KFCTAB"}));
        EXPECT_TRUE(seam::messageLog().empty());
        trftest::disconnect();
        seam::scriptMessages({seam::Press::Ok});
        w->BtInstrRef_Click();
        EXPECT_EQ(rows(w->LvInstr), QStringList());
        ASSERT_EQ(seam::messageLog().size(), 1u);
        EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Communication error.");
        EXPECT_TRUE(w->BtClose->isEnabled());
    });
    EXPECT_EQ(ModelInfo.InstrPath[2].toStdString(), "\\Public");
}

// A label edit renames the row that was edited, however the edit ends: by a click on another
// row, on the empty area of the pane, or after New Folder.
TEST_F(FileWindow, ALabelEditRenamesTheEditedRowHoweverItEnds) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    const struct {
        bool newFolder;
        bool endOnEmptyArea;
        const char* after;
    } cases[] = {
        {false, false, "b.memlst,c.memlst"},
        {false, true, "b.memlst,c.memlst"},
        {true, false, "a.memlst,b.memlst,c.memlst"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        for (const char* n : {"a.memlst", "b.memlst"}) {
            QFile f(folder.filePath(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ModelInfo.PcPath[3] = folder.path();
        open(3, [&](FmControlGeneral* w) {
            w->activateWindow();
            ASSERT_TRUE(waitUntil([w] { return QApplication::activeWindow() == w; }));
            QTreeWidgetItem* edited = row(w->LvPc, "a.memlst");
            if (c.newFolder) {
                w->BtPcDirNew_Click();
                edited = row(w->LvPc, "New Folder");
            } else {
                w->LvPc->setCurrentItem(edited);
                w->LvPc->setFocus();
                w->BtPcRen_Click();
            }
            ASSERT_TRUE(edited);
            auto* editor = w->LvPc->viewport()->findChild<QLineEdit*>();
            ASSERT_TRUE(editor);
            editor->setText("c.memlst");
            const QRect other = w->LvPc->visualItemRect(row(w->LvPc, "b.memlst"));
            const QPoint at = c.endOnEmptyArea ? QPoint(other.center().x(), w->LvPc->viewport()->height() - 5)
                                               : other.center();
            QTest::mouseClick(w->LvPc->viewport(), Qt::LeftButton, {}, at);
            EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(folder.filePath("c.memlst")); }));
            QCoreApplication::processEvents();
        });
        const QString entries =
            QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).join(',');
        EXPECT_EQ(entries.toStdString(), c.after) << c.newFolder << c.endOnEmptyArea;
        EXPECT_TRUE(seam::messageLog().empty());
        seam::messageLog().clear();
    }
}

// Esc closes an open popup or cancels an inline edit; only then does it end the window.
TEST_F(FileWindow, EscFirstClosesTheComboListOrCancelsARename) {
    ASSERT_GT(sim.port(), 0);
    pcFile("a.memlst");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    PrjHookKeyboard();
    open(3, [&](FmControlGeneral* w) {
        w->activateWindow();
        ASSERT_TRUE(waitUntil([w] { return QApplication::activeWindow() == w; }));
        // Alt+Down opens the list already holding every drive and level.
        w->CmbPc->setFocus();
        QTest::keyClick(w->CmbPc, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_EQ(w->CmbPc->property("Tag").toString().toStdString(), "1");
        pressKey(QApplication::activePopupWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(DlgTop(), w);
        // F2, a name of another extension typed, Esc: nothing renamed, nothing reported.
        w->activateWindow();  // the offscreen platform leaves the closed list active
        ASSERT_TRUE(waitUntil([w] { return QApplication::activeWindow() == w; }));
        w->LvPc->setCurrentItem(row(w->LvPc, "a.memlst"));
        w->LvPc->setFocus();
        QTest::keyClick(w->LvPc, Qt::Key_F2);
        auto* editor = w->LvPc->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(waitUntil([editor] { return editor->hasFocus(); }));
        editor->setText("zz.suplst");
        pressKey(editor, Qt::Key_Escape);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(DlgTop(), w);
        EXPECT_TRUE(seam::messageLog().empty());
        EXPECT_TRUE(QFileInfo::exists(pc.filePath("a.memlst")));
        // Nothing else takes the next Esc: it ends the window.
        w->LvPc->setFocus();
        pressKey(w->LvPc, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([w] { return !w->isVisible(); }));
    });
    PrjUnhookKeyboard();
    EXPECT_EQ(DialogCount, 0);
}

// A PC delete puts the file into the user's trash and nowhere else; without a trash the
// file stays and the user is told why.
TEST_F(FileWindow, DeletedFilesGoToTheHomeTrashOrStay) {
    ASSERT_GT(sim.port(), 0);
    pcFile("a.memlst");
    pcFile("b.memlst");
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DATA_HOME");
    const QStringList workBefore = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[3] = pc.path();
    open(3, [&](FmControlGeneral* w) {
        row(w->LvPc, "a.memlst")->setSelected(true);
        seam::scriptMessages({seam::Press::Yes});
        w->BtPcDel_Click();
        EXPECT_FALSE(QFileInfo::exists(pc.filePath("a.memlst")));
        EXPECT_TRUE(QFileInfo::exists(home.filePath(".local/share/Trash/files/a.memlst")));
        EXPECT_TRUE(QFileInfo::exists(home.filePath(".local/share/Trash/info/a.memlst.trashinfo")));
        // A file where the trash folder belongs: no trash can be made.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        QFile blocker(home.filePath("Trash"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        seam::messageLog().clear();
        w->LvPc->clearSelection();
        ASSERT_TRUE(waitUntil([w] { return row(w->LvPc, "b.memlst") != nullptr; }));
        row(w->LvPc, "b.memlst")->setSelected(true);
        seam::scriptMessages({seam::Press::Yes});
        w->BtPcDel_Click();
        EXPECT_TRUE(QFileInfo::exists(pc.filePath("b.memlst")));
        ASSERT_EQ(seam::messageLog().size(), 2u);
        EXPECT_TRUE(seam::messageLog()[1].text.contains(home.filePath("Trash"))) << seam::messageLog()[1].text.toStdString();
    });
    qputenv("HOME", oldHome);
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), workBefore);
}

// Delete of a PC row that is a symbolic link, with Shift held (for good) and without (the
// trash), driven by the keys as the user presses them: the link goes as a link, and the folder
// or file it points to stays whole. A real folder goes with everything it holds; a link in it
// goes as a link too. What cannot go stays, and the user is told which it is and why.
TEST_F(FileWindow, ShiftDeleteOfALinkRowRemovesTheLinkAndNothingItPointsTo) {
    ASSERT_GT(sim.port(), 0);
    const struct {
        const char* what;
        const char* row;
        bool shift;
        const char* refused;  // in lists: the file system refuses to remove it (nullptr: none)
    } cases[] = {
        {"a link to a folder, Shift held", "archive", true, nullptr},
        {"a link to a folder, to the trash", "archive", false, nullptr},
        {"a folder holding links, Shift held", "real", true, nullptr},
        {"a link to a list, Shift held", "linked.memlst", true, nullptr},
        {"a folder with a file that cannot go, Shift held", "real", true, "real/inner/own.memlst"},
    };
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    PrjHookKeyboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        const QString lists = top.filePath("lists"), keep = top.filePath("keep");
        for (const QString& folder : {lists, keep + "/sub", lists + "/real/inner"}) ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(keep + "/kept.memlst", "kept");
        writeBytes(keep + "/sub/deep.memlst", "deep");
        writeBytes(lists + "/real/own.memlst", "own");
        writeBytes(lists + "/real/inner/own.memlst", "own");
        // The user's own shortcuts: beside the lists, and inside a folder of them.
        ASSERT_TRUE(QFile::link("../keep", lists + "/archive"));
        ASSERT_TRUE(QFile::link("../keep/kept.memlst", lists + "/linked.memlst"));
        ASSERT_TRUE(QFile::link("../../keep", lists + "/real/inner/shortcut"));
        ASSERT_TRUE(QFile::link("../../keep/kept.memlst", lists + "/real/listed.memlst"));
        const auto everything = [&](const QString& folder) {
            QStringList found;
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
            found.sort();
            return found;
        };
        const QStringList kept = everything(keep), trashedBefore = everything(trash.filePath("Trash/files"));
        ModelInfo.PcPath[3] = lists;
        open(3, [&](FmControlGeneral* w) {
            QTreeWidgetItem* chosen = row(w->LvPc, c.row);
            ASSERT_TRUE(chosen) << rows(w->LvPc).join('|').toStdString();
            w->LvPc->clearSelection();
            chosen->setSelected(true);
            w->LvPc->setFocus();
            seam::messageLog().clear();
            seam::scriptMessages({seam::Press::Yes});
            const QString refused = c.refused ? lists + "/" + c.refused : QString();
            filesteps::gDeed = [&](const char* call, const char* from, const char*) {
                return std::string_view(call) == "unlinkat" && QFile::decodeName(from) == refused ? EACCES : 0;
            };
            if (c.shift) QTest::keyPress(w->LvPc, Qt::Key_Shift, Qt::ShiftModifier);
            QTest::keyClick(w->LvPc, Qt::Key_Delete, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
            if (c.shift) QTest::keyRelease(w->LvPc, Qt::Key_Shift);
            filesteps::gDeed = nullptr;
            QStringList texts;
            for (const auto& m : seam::messageLog()) texts << m.text;
            QStringList said{"Are you sure you want to delete the selected item(s)?"};
            if (c.refused)
                said << lists + "/" + c.row + " was deleted only in part: 3 items went, and these stay:\nCannot delete " + refused +
                            ": Permission denied";
            EXPECT_EQ(texts, said);
            EXPECT_EQ(row(w->LvPc, c.row) != nullptr, c.refused != nullptr) << rows(w->LvPc).join('|').toStdString();
        });
        struct stat st{};
        if (c.refused) {
            // Only what could not go, and the folders it stands in, stay.
            EXPECT_EQ(everything(lists + "/" + c.row), QStringList({"inner", "inner/own.memlst"}));
            QDir(lists + "/" + c.row).removeRecursively();
        }
        EXPECT_NE(::lstat(QFile::encodeName(lists + "/" + c.row).constData(), &st), 0) << c.row << " is still there";
        EXPECT_EQ(everything(keep), kept) << "what the link points to changed";
        EXPECT_EQ(bytesOf(keep + "/kept.memlst"), QByteArray("kept"));
        QStringList trashed = everything(trash.filePath("Trash/files"));
        if (!c.shift) {
            // The link itself, still a link.
            EXPECT_EQ(trashed.size(), trashedBefore.size() + 1);
            const QFileInfo inTrash(trash.filePath(QStringLiteral("Trash/files/") + c.row));
            char text[64] = {};
            EXPECT_EQ(::readlink(QFile::encodeName(inTrash.filePath()).constData(), text, sizeof text - 1), 7);
            EXPECT_STREQ(text, "../keep");
            QFile::remove(inTrash.filePath());
            QFile::remove(trash.filePath(QStringLiteral("Trash/info/") + c.row + ".trashinfo"));
        } else {
            EXPECT_EQ(trashed, trashedBefore);
        }
    }
    PrjUnhookKeyboard();
}

// Every name under folder, relative to it, sorted.
QStringList everythingIn(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

bool entryThere(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The chosen rows of the PC pane deleted by the keys as the user presses them, Shift held or
// not, the question answered Yes: what the user was told after the question.
QStringList deleteByKeys(FmControlGeneral* w, const QStringList& chosen, bool shift) {
    w->LvPc->clearSelection();
    for (const QString& name : chosen) {
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->LvPc->topLevelItemCount(); ++i)
            if (w->LvPc->topLevelItem(i)->text(0) == name) item = w->LvPc->topLevelItem(i);
        if (!item) {
            ADD_FAILURE() << "no row " << name.toStdString();
            return {};
        }
        item->setSelected(true);
    }
    w->LvPc->setFocus();
    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::Yes});
    if (shift) QTest::keyPress(w->LvPc, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(w->LvPc, Qt::Key_Delete, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (shift) QTest::keyRelease(w->LvPc, Qt::Key_Shift);
    QStringList said;
    for (const auto& m : seam::messageLog()) said << m.text;
    if (said.value(0) != "Are you sure you want to delete the selected item(s)?") ADD_FAILURE() << "no question first";
    else said.removeFirst();
    return said;
}

enum class Inside { Bind, ReadOnlyBind, Tmpfs, Fuse };
struct InsideCase {
    Inside kind;
    const char* name;
};
void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }

// A volume mounted on point for the test, taken off when it ends: a bind mount of source
// (read-only or not), a tmpfs, or a user-space mount of source by bindfs.
class MountedOn {
public:
    MountedOn(Inside kind, const QString& source, const QString& point) : point_(QFile::encodeName(point)) {
        const QByteArray from = QFile::encodeName(source);
        if (kind == Inside::Fuse) {
            if (::access("/dev/fuse", R_OK | W_OK) != 0) {
                why_ = "no /dev/fuse";
                return;
            }
            QProcess bindfs;
            bindfs.start(QStringLiteral("bindfs"), {source, point});
            // bindfs goes to the background once the mount answers.
            if (!bindfs.waitForFinished(60000) || bindfs.exitStatus() != QProcess::NormalExit || bindfs.exitCode() != 0) {
                why_ = "bindfs did not mount: " + bindfs.readAllStandardError().toStdString();
                return;
            }
        } else if (kind == Inside::Tmpfs ? ::mount("lumivo-test", point_.constData(), "tmpfs", 0, "mode=0755,size=4m") != 0
                                         : ::mount(from.constData(), point_.constData(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = std::string("cannot mount: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (kind == Inside::ReadOnlyBind &&
            ::mount(nullptr, point_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            why_ = std::string("cannot make the bind mount read-only: ") + std::strerror(errno);
    }
    ~MountedOn() {
        if (mounted_) ::umount2(point_.constData(), MNT_DETACH);
    }
    MountedOn(const MountedOn&) = delete;
    MountedOn& operator=(const MountedOn&) = delete;
    const std::string& why() const { return why_; }

private:
    QByteArray point_;
    bool mounted_ = false;
    std::string why_;
};

class FileWindowVolumeInside : public FileWindow, public ::testing::WithParamInterface<InsideCase> {};

// Shift+Delete never reaches into another volume: a volume mounted inside a folder row stays
// with all it holds (as does a file bound there), the rest of the folder goes, and the user is
// told what stayed and why; a row that is itself a mount point is not deleted, and said so.
TEST_P(FileWindowVolumeInside, ShiftDeleteLeavesAVolumeMountedInsideWithAllItHolds) {
    const Inside kind = GetParam().kind;
    if (kind == Inside::Fuse) {
        if (::geteuid() != 0) return rootns::skip("needs root: a user-space mount (bindfs on /dev/fuse)");
    } else if (!rootns::runHere(rootns::Needs::Mounts, "volumes mounted inside the folder")) {
        return;
    }
    ASSERT_GT(sim.port(), 0);
    QTemporaryDir top;
    const QString lists = top.filePath("lists"), inside = lists + "/sub/mnt", itself = lists + "/vol";
    const QString source = top.filePath("other"), source2 = top.filePath("other2");
    for (const QString& folder : {inside, itself, lists + "/sub/deeper", source, source2}) ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(lists + "/sub/own.memlst", "own");
    writeBytes(lists + "/sub/deeper/x.memlst", "x");
    const QString held = lists + "/sub/held.memlst";
    writeBytes(held, "");
    writeBytes(top.filePath("held.memlst"), "held");
    const auto fill = [](const QString& folder, const QStringList& names) {
        for (const QString& name : names) writeBytes(folder + "/" + name, name.toUtf8());
    };
    if (kind != Inside::Tmpfs) fill(source, {"a.memlst", "b.memlst"}), fill(source2, {"c.memlst"});
    {
        const MountedOn volume(kind, source, inside), volume2(kind, source2, itself),
            file(Inside::Bind, top.filePath("held.memlst"), held);
        for (const MountedOn* mounted : {&volume, &volume2, &file}) ASSERT_EQ(mounted->why(), "");
        if (kind == Inside::Tmpfs) fill(inside, {"a.memlst", "b.memlst"}), fill(itself, {"c.memlst"});
        ASSERT_EQ(trftest::connectTo(sim.port()), 0);
        PrjHookKeyboard();
        ModelInfo.PcPath[3] = lists;
        open(3, [&](FmControlGeneral* w) {
            const QString stays = ": another volume is mounted there, and stays with all it holds";
            QStringList said = deleteByKeys(w, {"sub", "vol"}, true);
            ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
            // What stays inside, in the order the folder lists it.
            QStringList lines = said[0].split('\n');
            std::sort(lines.begin() + 1, lines.end());
            EXPECT_EQ(lines, QStringList({lists + "/sub was deleted only in part: 3 items went, and these stay:",
                                          "Cannot delete " + held + stays, "Cannot delete " + inside + stays}));
            EXPECT_EQ(said[1], "Cannot delete " + itself + stays);
            EXPECT_TRUE(row(w->LvPc, "sub") && row(w->LvPc, "vol")) << rows(w->LvPc).join('|').toStdString();
        });
        PrjUnhookKeyboard();
        EXPECT_EQ(everythingIn(lists), QStringList({"sub", "sub/held.memlst", "sub/mnt", "sub/mnt/a.memlst", "sub/mnt/b.memlst",
                                                    "vol", "vol/c.memlst"}));
        EXPECT_EQ(bytesOf(held), QByteArray("held"));
        EXPECT_EQ(bytesOf(inside + "/b.memlst"), QByteArray("b.memlst"));
        EXPECT_EQ(bytesOf(itself + "/c.memlst"), QByteArray("c.memlst"));
    }
    if (kind != Inside::Tmpfs) {
        EXPECT_EQ(everythingIn(source), QStringList({"a.memlst", "b.memlst"}));
        EXPECT_EQ(everythingIn(source2), QStringList({"c.memlst"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, FileWindowVolumeInside,
                         ::testing::Values(InsideCase{Inside::Bind, "bind"}, InsideCase{Inside::ReadOnlyBind, "readonlybind"},
                                           InsideCase{Inside::Tmpfs, "tmpfs"}, InsideCase{Inside::Fuse, "bindfsAsRoot"}),
                         [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

// The open-file limit that leaves this process room for just n more files.
rlim_t roomFor(int n) {
    std::set<int> open;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open.insert(name.toInt());
    int limit = 0;
    for (int free = 0; free < n; ++limit)
        if (!open.count(limit)) ++free;
    return rlim_t(limit);
}

// A tree deeper than the files the program may hold open stops part way: what could go went,
// and the user is told how far the delete came and where it stopped.
TEST_F(FileWindow, ShiftDeleteThatStopsPartWaySaysHowFarItCame) {
    ASSERT_GT(sim.port(), 0);
    QTemporaryDir top;
    const QString lists = top.filePath("lists"), deep = lists + "/deep";
    QString level = deep;
    for (int i = 0; i < 48; ++i, level += "/d") {
        ASSERT_TRUE(QDir().mkpath(level));
        writeBytes(level + "/f.memlst", "f");
    }
    const qsizetype before = everythingIn(deep).size() + 1;
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    PrjHookKeyboard();
    ModelInfo.PcPath[3] = lists;
    QStringList said;
    open(3, [&](FmControlGeneral* w) {
        // Room for about half the tree's levels.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit tight = old;
        tight.rlim_cur = roomFor(24);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        said = deleteByKeys(w, {"deep"}, true);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    });
    PrjUnhookKeyboard();
    // It stopped at the first folder that still holds its file, and took all above it.
    QString stopped = deep;
    while (!entryThere(stopped + "/f.memlst") && entryThere(stopped + "/d")) stopped += "/d";
    ASSERT_TRUE(entryThere(stopped + "/f.memlst")) << "the tree went whole: nothing stopped it";
    ASSERT_NE(stopped, deep) << "nothing went";
    const qsizetype left = everythingIn(deep).size() + 1;
    EXPECT_EQ(said, QStringList(deep + " was deleted only in part: " + QString::number(before - left) +
                                " items went, and these stay:\nCannot delete " + stopped + ": " + std::strerror(EMFILE)));
}

// Where many things stay, the message names the first few of them and counts the rest.
TEST_F(FileWindow, ShiftDeleteNamesTheFirstPlacesThatStayAndCountsTheRest) {
    ASSERT_GT(sim.port(), 0);
    QTemporaryDir top;
    const QString lists = top.filePath("lists"), many = lists + "/many";
    ASSERT_TRUE(QDir().mkpath(many));
    for (int i = 0; i < 12; ++i) writeBytes(many + QStringLiteral("/f%1.memlst").arg(i, 2, 10, QLatin1Char('0')), "f");
    writeBytes(many + "/other.memlst", "other");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    PrjHookKeyboard();
    ModelInfo.PcPath[3] = lists;
    QStringList said;
    open(3, [&](FmControlGeneral* w) {
        // The file system refuses every "f" file, as a folder the user may not change would.
        filesteps::gDeed = [&](const char* call, const char* from, const char*) {
            return std::string_view(call) == "unlinkat" && QFile::decodeName(from).startsWith(many + "/f") ? EACCES : 0;
        };
        said = deleteByKeys(w, {"many"}, true);
        filesteps::gDeed = nullptr;
    });
    PrjUnhookKeyboard();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    QStringList lines = said[0].split('\n');
    ASSERT_EQ(lines.size(), 12) << said[0].toStdString();
    EXPECT_EQ(lines.takeFirst(), many + " was deleted only in part: 1 items went, and these stay:");
    EXPECT_EQ(lines.takeLast(), "and 2 more");
    const QRegularExpression named("^Cannot delete " + QRegularExpression::escape(many) + "/f\\d\\d\\.memlst: " +
                                   QRegularExpression::escape(std::strerror(EACCES)) + "$");
    for (const QString& line : lines) EXPECT_TRUE(named.match(line).hasMatch()) << line.toStdString();
    lines.removeDuplicates();
    EXPECT_EQ(lines.size(), 10);
    EXPECT_EQ(everythingIn(many).size(), 12);
    EXPECT_FALSE(entryThere(many + "/other.memlst"));
}

// A row that is a link whose target is gone goes as itself, with Shift held or to the trash,
// and the series goes on with the rows after it; where the trash cannot take it, it stays and
// the user is told why, as for any file.
TEST_F(FileWindow, ADanglingLinkRowGoesAndTheSeriesGoesOn) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    PrjHookKeyboard();
    enum Road { ForGood, ToTheTrash, NoTrash };
    for (const Road road : {ForGood, ToTheTrash, NoTrash}) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(QFile::link("gone.memlst", pc.filePath("a.memlst")));
        pcFile("b.memlst", "b");
        QTemporaryDir blocked;
        if (road == NoTrash) {
            // A file where the trash folder belongs: no trash can be made.
            writeBytes(blocked.filePath("Trash"), "");
            qputenv("XDG_DATA_HOME", QFile::encodeName(blocked.path()));
        }
        ModelInfo.PcPath[3] = pc.path();
        open(3, [&](FmControlGeneral* w) {
            const QStringList said = deleteByKeys(w, {"a.memlst", "b.memlst"}, road == ForGood);
            if (road == NoTrash) {
                // One for each row: the link's is not passed over.
                ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
                for (const QString& text : said) EXPECT_TRUE(text.contains(blocked.filePath("Trash"))) << text.toStdString();
            } else {
                EXPECT_EQ(said, QStringList());
            }
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(trash.filePath("")));
        EXPECT_EQ(entryThere(pc.filePath("a.memlst")), road == NoTrash);
        EXPECT_EQ(entryThere(pc.filePath("b.memlst")), road == NoTrash);
        if (road == ToTheTrash) {
            EXPECT_EQ(QFileInfo(trash.filePath("Trash/files/a.memlst")).symLinkTarget(), trash.filePath("Trash/files/gone.memlst"));
            EXPECT_EQ(bytesOf(trash.filePath("Trash/files/b.memlst")), QByteArray("b"));
        }
    }
    PrjUnhookKeyboard();
}

// Shift+Delete in a folder reached through another user's link to what that user does not
// own is refused, with the note a save there gives: whose link it is and why it is not followed.
TEST_F(FileWindow, ShiftDeleteRefusedAtAnotherUsersLinkSaysWhy) {
    if (!rootns::runHere(rootns::Needs::Owners, "a link of another user")) return;
    constexpr uid_t kStranger = 61003;
    ASSERT_GT(sim.port(), 0);
    QTemporaryDir top;
    const QString base = QFileInfo(top.path()).canonicalFilePath();
    const QString shared = base + "/shared", mine = base + "/mine", lists = shared + "/lists";
    for (const QString& folder : {shared, mine}) ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0700), 0);
    writeBytes(mine + "/VICTIM.MEMLST", "mine");
    ASSERT_EQ(::symlink(QFile::encodeName(mine).constData(), QFile::encodeName(lists).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(lists).constData(), kStranger, kStranger), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    PrjHookKeyboard();
    ModelInfo.PcPath[3] = lists;
    open(3, [&](FmControlGeneral* w) {
        const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        EXPECT_EQ(deleteByKeys(w, {"VICTIM.MEMLST"}, true),
                  QStringList("Cannot delete " + lists + "/VICTIM.MEMLST: " + std::strerror(EACCES) + " (the link " + lists +
                              " is user 61003's and leads to " + owner +
                              "'s: a link of another user is followed only to what that user owns)"));
    });
    PrjUnhookKeyboard();
    EXPECT_EQ(bytesOf(mine + "/VICTIM.MEMLST"), QByteArray("mine"));
}

// Date and time show whole in the kinds that have them, without a sideways scroll bar.
TEST_F(FileWindow, DateAndTimeColumnsFitTheirText) {
    ASSERT_GT(sim.port(), 0);
    sim.put("kfactor", "T1.KFCTAB", "t");
    sim.put("corrset", "C1.BIN", "c");
    pcFile("k.kfctab");
    pcFile("c.bin");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    for (FileKind kind : {FileKind(2), FileKind(6)}) {
        ModelInfo.PcPath[size_t(kind)] = pc.path();
        open(kind, [&](FmControlGeneral* w) {
            for (QTreeWidget* list : {w->LvInstr, w->LvPc}) {
                ASSERT_GT(list->topLevelItemCount(), 0);
                QCoreApplication::processEvents();
                EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << kind;
                for (int column : {1, 2}) {
                    const QString text = list->topLevelItem(0)->text(column);
                    EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(text)) << kind;
                    EXPECT_LE(list->header()->sectionViewportPosition(column) + list->columnWidth(column),
                              list->viewport()->width())
                        << kind << " " << text.toStdString();
                }
            }
        });
    }
}

// The pane's status help returns when the pointer moves from a button back onto its frame,
// and the window's own area clears it.
TEST_F(FileWindow, StatusHelpFollowsThePointerBackOntoTheFrame) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[2] = pc.path();
    open(2, [&](FmControlGeneral* w) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(w->BtPcDel, &enter);
        EXPECT_EQ(StatusPanelText(1).trimmed().toStdString(), "Delete selected item(s)");
        const QPoint onFrame(w->FrPc->width() - 3, w->FrPc->height() / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(onFrame), QPointF(w->FrPc->mapToGlobal(onFrame)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->FrPc, &move);
        EXPECT_EQ(StatusPanelText(1).trimmed().toStdString(), LangGetString(ModelInfo.OnPc).toStdString());
        QMouseEvent onWindow(QEvent::MouseMove, QPointF(2, 2), QPointF(w->mapToGlobal(QPoint(2, 2))), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &onWindow);
        EXPECT_TRUE(StatusPanelText(1).trimmed().isEmpty()) << StatusPanelText(1).toStdString();
    });
}

TEST_F(FileWindow, WithoutAnInstrumentTheWindowReportsAndClosesItself) {
    trftest::disconnect();
    ModelInfo.PcPath[3] = pc.path();
    PcFolder.clear();
    ModShowControlWindow(3);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Communication error.");
    EXPECT_EQ(DialogCount, 0);
    EXPECT_EQ(ModelInfo.PcPath[3].toStdString(), QDir::cleanPath(pc.path()).toStdString());
    EXPECT_TRUE(sim.received().isEmpty());
}

}  // namespace

namespace {

// Two list files opened one after the other, from the File menu and then from the memory
// list window's Edit: each opening shows its own file, and the editor closed in between
// leaves nothing that the second opening would read instead.
TEST_F(FileWindow, EditAfterFileOpenShowsTheChosenFile) {
    ASSERT_GT(sim.port(), 0);
    for (const char* name : {"Road", "Other"}) {
        MemoryListModel m;
        ASSERT_TRUE(m.Clear());
        m.Name = name;
        ASSERT_TRUE(m.WriteFile(pc.filePath(QString(name) + ".memlst")));
    }
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[size_t(filekind::Memory)] = pc.path();
    RegisterEditor(filekind::Memory, edListEditor(filekind::Memory));
    QStringList shown;  // the list name and caption of each editor opened
    auto editorShown = [&](QDialog* d) {
        auto* ed = qobject_cast<FmEditorMemory*>(d);
        if (!ed) return;
        shown << ed->TbName->text() + " | " + ed->windowTitle();
        ed->BtClose->click();
    };
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return pc.filePath("Road.memlst"); });
    seam::setDialogResponder(editorShown);
    FileMenuOpen();
    FileSetDialogAnswer({});
    open(filekind::Memory, [&](FmControlGeneral* w) {
        seam::setDialogResponder(editorShown);
        QTreeWidgetItem* other = row(w->LvPc, "Other.memlst");
        ASSERT_NE(other, nullptr);
        w->LvPc->setCurrentItem(other);
        other->setSelected(true);
        w->BtPcEdit_Click();
    });
    RegisterEditor(filekind::Memory, nullptr);
    EXPECT_EQ(shown.join('\n').toStdString(),
              "Road | Memory List Editor - Road.memlst\nOther | Memory List Editor - Other.memlst");
    EXPECT_TRUE(EditorFilePath.isEmpty());
    EXPECT_EQ(DialogCount, 0);
}

// The screen-shot window: PNG files and folders on the PC, nothing on the instrument and no
// transfer; a double-click on a picture shows it in the viewer, which empties EditorFilePath.
TEST_F(FileWindow, ScreenShotWindowListsPicturesAndShowsThemInTheViewer) {
    ASSERT_GT(sim.port(), 0);
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    for (const char* name : {"shot1.png", "shot2.png"}) ASSERT_TRUE(picture.save(pc.filePath(name)));
    pcFile("list.memlst");
    pcFile("note.txt");
    QDir(pc.path()).mkdir("Older");
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[size_t(filekind::ScreenShot)] = pc.path();
    open(filekind::ScreenShot, [&](FmControlGeneral* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Screen shot Control");
        EXPECT_EQ(rows(w->LvPc), QStringList({"Older", "shot1.png", "shot2.png"}));
        EXPECT_EQ(w->LvInstr->topLevelItemCount(), 0);
        row(w->LvPc, "shot2.png")->setSelected(true);
        w->UpdateTransferButtons();
        EXPECT_FALSE(w->BtUl->isEnabled()) << "no transfer serves screen shots";

        ScRegisterEntryPoints(true);
        QString shownPath, shownTitle;
        int16_t shownItem = 0;
        seam::setDialogResponder([&](QDialog* d) {
            auto* viewer = qobject_cast<FmScreenShotViewer*>(d);
            if (!viewer) return;
            shownPath = EditorFilePath;
            shownItem = ScreenShotViewerItem;
            shownTitle = viewer->windowTitle();
            DlgUnload(d, 1);
        });
        w->LvPc->setCurrentItem(row(w->LvPc, "shot2.png"));
        w->LvPc_DblClick();
        seam::setDialogResponder(nullptr);
        ScRegisterEntryPoints(false);
        EXPECT_EQ(shownPath, QDir::cleanPath(pc.path()) + "/shot2.png");
        EXPECT_EQ(shownItem, 3);
        EXPECT_EQ(shownTitle, "shot2.png");
        EXPECT_TRUE(EditorFilePath.isEmpty());
    });
    EXPECT_EQ(DialogCount, 0);
}

// Every control of the screen-shot window a keyboard user reaches is read by what it does:
// the picture buttons by their tips, not only by the pane they sit in.
TEST_F(FileWindow, ScreenShotWindowControlsAreNamedByWhatTheyDo) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[size_t(filekind::ScreenShot)] = pc.path();
    open(filekind::ScreenShot, [&](FmControlGeneral* w) {
        const auto unnamed = a11y::unnamedControls(w);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        const std::set<std::string> paneNames = {w->FrPc->title().toStdString(), w->FrInstr->title().toStdString()};
        for (QPushButton* b : {w->BtPcRef, w->BtPcDirUp, w->BtPcDel, w->BtInstrRef}) {
            const std::string name = a11y::nameOf(b).toStdString();
            EXPECT_FALSE(paneNames.count(name)) << name;
            EXPECT_EQ(name, b->toolTip().toStdString());
        }
        EXPECT_EQ(a11y::nameOf(w->BtNew).toStdString(), "Create new screen shot");
    });
}

// In the window of every list kind a screen reader finds one edit button in the PC pane,
// named by what it edits, and the buttons that create and transfer named by what they
// create and move, not by their tips ("Edit", "New") or captions ("<<", ">>").
TEST_F(FileWindow, EveryListKindsButtonsAreNamedByWhatTheyActOn) {
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    const std::map<FileKind, std::string> nouns = {{1, "antenna list"},   {2, "K-factor table"}, {3, "memory list"},
                                                   {4, "suppress list"}, {6, "correction set"}};
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.caption);
        const std::string noun = nouns.at(k.kind);
        ModelInfo.PcPath[size_t(k.kind)] = pc.path();
        open(k.kind, [&](FmControlGeneral* w) {
            const auto unread = a11y::unnamedControls(w);
            EXPECT_TRUE(unread.empty()) << ::testing::PrintToString(unread);
            QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(w->FrPc);
            ASSERT_TRUE(pane);
            std::vector<std::string> edits;
            for (int i = 0; i < pane->childCount(); ++i) {
                const std::string name = pane->child(i)->text(QAccessible::Name).toStdString();
                if (pane->child(i)->role() == QAccessible::PushButton && name.starts_with("Edit")) edits.push_back(name);
            }
            EXPECT_EQ(edits, std::vector<std::string>{"Edit selected " + noun});
            EXPECT_EQ(a11y::nameOf(w->BtNew).toStdString(), "Create new " + noun);
            EXPECT_EQ(a11y::nameOf(w->BtUl).toStdString(), "Transfer selected " + noun + "(s) from PC to instrument");
            EXPECT_EQ(a11y::nameOf(w->BtDl).toStdString(), "Transfer selected " + noun + "(s) from instrument to PC");
        });
    }
}

// The screen-shot window has no instrument side: nothing in that pane acts. The PC pane
// shows the whole names. A list window opened next has its instrument pane back.
TEST_F(FileWindow, ScreenShotWindowOffersNothingOnTheInstrumentSideAndShowsWholeNames) {
    ASSERT_GT(sim.port(), 0);
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    const QString name = "simscreen_2026-12-14_101500.png";
    ASSERT_TRUE(picture.save(pc.filePath(name)));
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ModelInfo.PcPath[size_t(filekind::ScreenShot)] = pc.path();
    ModelInfo.PcPath[3] = pc.path();
    open(filekind::ScreenShot, [&](FmControlGeneral* w) {
        for (QWidget* c : std::initializer_list<QWidget*>{w->BtInstrDel, w->BtInstrRef, w->BtInstrSel, w->LvInstr})
            EXPECT_FALSE(c->isEnabled()) << c->metaObject()->className();
        QTreeWidgetItem* item = row(w->LvPc, name);
        ASSERT_TRUE(item);
        // Date and time as wide as their texts need, the name column the rest of the pane.
        QTreeWidget* list = w->LvPc;
        for (int column : {1, 2}) {
            const int needed = std::max(list->fontMetrics().horizontalAdvance(item->text(column)),
                                        list->header()->sectionSizeHint(column));
            EXPECT_LE(list->columnWidth(column), needed + 24) << column;
        }
        EXPECT_NEAR(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width(), 1);
        EXPECT_GT(list->columnWidth(0), list->columnWidth(1) + list->columnWidth(2)) << "the name column takes the room";
        const QRect cell = w->LvPc->visualItemRect(item);
        EXPECT_LE(cell.right(), w->LvPc->viewport()->width()) << "no column runs over the edge";
    });
    open(3, [&](FmControlGeneral* w) {
        for (QWidget* c : std::initializer_list<QWidget*>{w->BtInstrRef, w->BtInstrSel, w->LvInstr})
            EXPECT_TRUE(c->isEnabled()) << c->metaObject()->className();
    });
}

}  // namespace
