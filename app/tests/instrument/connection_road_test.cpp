// The main road through the real windows, offscreen: the Instrument menu's connect item
// opens the connection dialog, the user picks a LAN connection and connects (the connecting
// dialog identifies the simulated instrument), the memory-list item opens the file window,
// and ">>" downloads the instrument's list into the PC folder.
#include "connection_sim.h"
#include "instrument/connect_dialog.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connections.h"
#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/file_window.h"
#include "shell/dialog_stack.h"
#include "shell/link_calls.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/test_seam.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Runs step once, from the dialog's own loop, as soon as ready() holds.
void whenReady(QDialog* d, std::function<bool()> ready, std::function<void()> step) {
    auto* poll = new QTimer(d);
    QObject::connect(poll, &QTimer::timeout, d, [poll, ready, step] {
        if (!ready()) return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start(10);
}

QTreeWidgetItem* findRow(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
    return nullptr;
}

TEST(MainRoad, ConnectFromTheMenuThenDownloadInTheMemoryListWindow) {
    contest::FakeRouteCommand route;
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    sim.put(QStringLiteral("memory"), QStringLiteral("Band3.MEMLST"), "the instrument's memory list");
    QTemporaryDir pc;

    seam::activate();
    DlgReset();
    ConTiming fast;
    fast.routeWaitMs = 20;
    fast.doneWaitMs = 100;
    conSetTimingForTests(fast);
    RegisterConnection(&conEntryPoints());
    RegisterFileWindows(&modEntryPoints());
    // The registrations go with the test, however it ends: a later start-up in this process
    // would otherwise run the real connection road and wait in its Connect dialog.
    struct Unregister {
        ~Unregister() {
            RegisterFileWindows(nullptr);
            RegisterConnection(nullptr);
        }
    } unregister;
    Connections = ConnectionsType{};
    Connections.Lan[0] = ConPresetLan;
    const QString simEntry = QStringLiteral("Sim:127.0.0.1:%1").arg(sim.port());
    Connections.Lan[1] = simEntry;
    Connections.Usb[0] = ConPresetUsb;
    ConnectedAtExit = false;
    ModelInfo.PcPath[3] = pc.path();

    auto window = std::make_unique<MfMain>();
    MnInit();
    window->MDIForm_Init();
    MenusDisabled = false;
    MenuFacts facts;
    facts.startupDone = true;
    facts.idle = true;
    MnSetFactsSource([&facts] { return facts; });
    MnRefresh();

    QStringList seen;
    seam::setDialogResponder([&](QDialog* d) {
        seen << QString::fromLatin1(d->metaObject()->className());
        if (auto* c = qobject_cast<FmConnect*>(d)) {
            // The user picks the LAN tab, the simulator's connection, and Connect.
            c->TcConnect->setCurrentIndex(FmConnect::TabLan);
            QTreeWidgetItem* item = findRow(c->LvIpAddress, QStringLiteral("Sim"));
            ASSERT_NE(item, nullptr);
            c->LvIpAddress->setCurrentItem(item);
            item->setSelected(true);
            c->BtCon->click();
        } else if (auto* w = qobject_cast<FmControlGeneral*>(d)) {
            whenReady(w, [w] { return !w->firstActivation(); }, [w] {
                QTreeWidgetItem* item = findRow(w->LvInstr, QStringLiteral("Band3.MEMLST"));
                ASSERT_NE(item, nullptr);
                item->setSelected(true);
                w->UpdateTransferButtons();
                ASSERT_TRUE(w->BtDl->isEnabled());
                w->BtDl->click();
                whenReady(w, [w] { return findRow(w->LvPc, QStringLiteral("Band3.MEMLST")) != nullptr; },
                          [w] { w->BtClose->click(); });
            });
        }
    });

    window->action(QStringLiteral("MnInstrConnect"))->trigger();
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
    EXPECT_EQ(Connections.Selected, simEntry);
    EXPECT_EQ(Connections.InstrumentKnown, 1);

    facts.linkConnected = true;
    MnRefresh();
    window->action(QStringLiteral("MnInstrMemoryListControl"))->trigger();

    QFile downloaded(pc.filePath(QStringLiteral("Band3.MEMLST")));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), QByteArray("the instrument's memory list"));
    EXPECT_EQ(seen, QStringList({"FmConnect", "FmConnecting", "FmControlGeneral", "FmTransfer"}));
    EXPECT_EQ(DialogCount, 0);

    seam::setDialogResponder(nullptr);
    MnSetFactsSource({});
    ombrix::scpiDisconnect();
    conSetTimingForTests(ConTiming{});
    window.reset();
    seam::deactivate();
}

}  // namespace
