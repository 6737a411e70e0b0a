// Refresh of the instrument pane when the instrument stops answering, through the real main
// window: connected from the Instrument menu, the memory-list window lists the instrument's
// list, the simulated instrument is stopped (SIGSTOP) and Refresh is clicked; then it answers
// the held query late, its list goes, and the program connects again.
#include "connection_sim.h"
#include "instrument/connect_dialog.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connections.h"
#include "instrument/file_kinds.h"
#include "instrument/file_window.h"
#include "shell/app_info.h"
#include "shell/dialog_stack.h"
#include "shell/link_calls.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/test_seam.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <functional>

// Named apart: the test sources are compiled several to a unit.
namespace refresh_test {
namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QStringList rows(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
}

QStringList messages() {
    QStringList out;
    for (const auto& m : seam::messageLog()) out << m.text;
    seam::messageLog().clear();
    return out;
}

// The simulated instrument stopped for as long as the object lives (or until resume()).
class Stopped {
public:
    explicit Stopped(qint64 pid) : pid_(pid) { stopped_ = pid_ > 0 && ::kill(pid_t(pid_), SIGSTOP) == 0; }
    ~Stopped() { resume(); }
    bool ok() const { return stopped_; }
    void resume() {
        if (stopped_) ::kill(pid_t(pid_), SIGCONT);
        stopped_ = false;
    }

private:
    qint64 pid_;
    bool stopped_ = false;
};

// Sets a fault of the simulator over a connection of its own, and waits until it holds: the
// identification query behind it is answered only after the fault line has been run.
bool setFault(int port, const QByteArray& rule) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const QByteArray lines = "SIM:FAULT \"" + rule + "\"\n*IDN?\n";
    ok = ok && ::send(fd, lines.constData(), size_t(lines.size()), MSG_NOSIGNAL) == lines.size();
    char c = 0;
    while (ok && c != '\n') ok = ::recv(fd, &c, 1, 0) == 1;
    ::close(fd);
    return ok;
}

// Connections of this machine to a local port that are open (established) on our side.
int openConnectionsTo(int port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return -1;
    int n = 0;
    const QByteArray remote = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 3 && f[2].endsWith(remote) && f[3] == "01") ++n;
    }
    return n;
}

}  // namespace

class InstrumentRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(sim.port(), 0) << sim.errors();
        seam::activate();
        DlgReset();
        ConTiming fast;
        fast.routeWaitMs = 10;
        fast.doneWaitMs = 10;
        // Every answer of the link is waited for this long: a second, the shortest it takes.
        fast.connectTimeoutMs = 1000;
        conSetTimingForTests(fast);
        RegisterConnection(&conEntryPoints());
        RegisterFileWindows(&modEntryPoints());
        keptConnections = Connections;
        keptPcPath = ModelInfo.PcPath[3];
        Connections = ConnectionsType{};
        Connections.Lan[0] = QStringLiteral("Sim:127.0.0.1:%1").arg(sim.port());
        Connections.Usb[0] = ConPresetUsb;
        ConnectedAtExit = false;
        ModelInfo.PcPath[3] = pc.path();
        keptStartupDone = AppInfo.StartupDone;
        AppInfo.StartupDone = 1;
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        MenusDisabled = false;
        MnRefresh();
    }
    void TearDown() override {
        seam::setDialogResponder(nullptr);
        ombrix::scpiDisconnect();
        window.reset();
        AppInfo.StartupDone = keptStartupDone;
        Connections = keptConnections;
        ModelInfo.PcPath[3] = keptPcPath;
        RegisterFileWindows(nullptr);
        RegisterConnection(nullptr);
        conSetTimingForTests(ConTiming{});
        seam::deactivate();
    }
    // The connection icon of the status bar that shows: true the connected one.
    bool iconConnected() const {
        EXPECT_NE(window->connectionIcon(true)->isHidden(), window->connectionIcon(false)->isHidden());
        return !window->connectionIcon(true)->isHidden();
    }
    // Instrument > Connect, the simulator's entry on the LAN tab, Connect.
    void connectFromTheMenu() {
        seam::setDialogResponder([](QDialog* d) {
            auto* c = qobject_cast<FmConnect*>(d);
            if (!c) return;
            c->TcConnect->setCurrentIndex(FmConnect::TabLan);
            QTreeWidgetItem* item = c->LvIpAddress->topLevelItem(0);
            ASSERT_NE(item, nullptr);
            c->LvIpAddress->setCurrentItem(item);
            item->setSelected(true);
            QTest::mouseClick(c->BtCon, Qt::LeftButton);
        });
        window->action(QStringLiteral("MnInstrConnect"))->trigger();
        seam::setDialogResponder(nullptr);
    }
    // Instrument > Memory List Control; body runs once the window has listed both panes,
    // then Close is clicked.
    void inMemoryListWindow(const std::function<void(FmControlGeneral*)>& body) {
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            auto* w = qobject_cast<FmControlGeneral*>(d);
            if (!w) return;
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [w, poll, &body, &ran] {
                if (w->firstActivation()) return;
                poll->stop();
                poll->deleteLater();
                body(w);
                ran = true;
                QTest::mouseClick(w->BtClose, Qt::LeftButton);
            });
            poll->start(10);
        });
        window->action(QStringLiteral("MnInstrMemoryListControl"))->trigger();
        seam::setDialogResponder(nullptr);
        EXPECT_TRUE(ran) << "the memory-list window did not list its panes";
    }
    int directoryQueries() const { return int(sim.received().filter(QStringLiteral("MMEM:CDIR?")).size()); }
    // Refresh that gets no answer in time: the time-out said, the pane empty, the link and its
    // icon shown gone.
    void refreshTimesOut(FmControlGeneral* w) {
        seam::scriptMessages({seam::Press::Ok});
        QTest::mouseClick(w->BtInstrRef, Qt::LeftButton);
        const QStringList said = messages();
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].startsWith("Communication error:\nTime out waiting for response from"))
            << said[0].toStdString();
        EXPECT_EQ(rows(w->LvInstr), QStringList());
        EXPECT_EQ(ombrix::scpiGetConnected(), 1);
        EXPECT_FALSE(iconConnected());
    }

    contest::FakeRouteCommand route;
    contest::Sim sim{QStringLiteral("Tarvenix,Quarn,1,2")};
    QTemporaryDir pc;
    std::unique_ptr<MfMain> window;
    decltype(AppInfo.StartupDone) keptStartupDone{};
    ConnectionsType keptConnections;
    QString keptPcPath;
};

// Refresh to an instrument that stopped: the time-out is said, the pane lists nothing, and the
// icon and the link show the connection gone, at once. The query's late answer reaches no
// later query: connected again, the instrument's list that went meanwhile is not listed.
TEST_F(InstrumentRefresh, AnInstrumentThatStopsAnsweringIsSaidAndItsLateAnswerIsNeverTaken) {
    sim.put(QStringLiteral("memory"), QStringLiteral("MEMORY.MEMLST"), "the instrument's list");
    connectFromTheMenu();
    ASSERT_EQ(ombrix::scpiGetConnected(), 0);
    EXPECT_TRUE(iconConnected());
    ASSERT_EQ(openConnectionsTo(sim.port()), 1);

    inMemoryListWindow([&](FmControlGeneral* w) {
        ASSERT_EQ(rows(w->LvInstr), QStringList({"MEMORY.MEMLST"}));
        EXPECT_TRUE(iconConnected());
        const int queriesBefore = directoryQueries();
        {
            Stopped stopped(sim.pid());
            ASSERT_TRUE(stopped.ok());
            ASSERT_NO_FATAL_FAILURE(refreshTimesOut(w));
            // Closed, not only marked: its socket is not left to take the late answer.
            EXPECT_EQ(openConnectionsTo(sim.port()), 0);
        }
        // Resumed, the instrument takes the held query and answers it.
        ASSERT_TRUE(waitUntil([&] { return directoryQueries() == queriesBefore + 1; }));
        ASSERT_TRUE(QFile::rename(sim.listDir(QStringLiteral("memory")) + QStringLiteral("/MEMORY.MEMLST"),
                                  pc.filePath(QStringLiteral("moved out"))));
        // With the link gone, Refresh says so and asks the instrument nothing.
        sim.clearLog();
        seam::scriptMessages({seam::Press::Ok});
        QTest::mouseClick(w->BtInstrRef, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList({"Communication error."}));
        EXPECT_EQ(rows(w->LvInstr), QStringList());
        EXPECT_FALSE(iconConnected());
        EXPECT_EQ(sim.received(), QStringList());
    });
    EXPECT_FALSE(iconConnected());

    connectFromTheMenu();
    ASSERT_EQ(ombrix::scpiGetConnected(), 0);
    EXPECT_TRUE(iconConnected());
    inMemoryListWindow([&](FmControlGeneral* w) {
        EXPECT_EQ(rows(w->LvInstr), QStringList());
        sim.put(QStringLiteral("memory"), QStringLiteral("OTHER.MEMLST"), "another list");
        QTest::mouseClick(w->BtInstrRef, Qt::LeftButton);
        EXPECT_EQ(rows(w->LvInstr), QStringList({"OTHER.MEMLST"}));
        EXPECT_EQ(messages(), QStringList());
        EXPECT_TRUE(iconConnected());
    });
}

// The catalog behind the directory query answered late: said in the same way, and the rows
// listed before are gone.
TEST_F(InstrumentRefresh, ACatalogAnsweredLateIsSaidLikeAnyQuery) {
    sim.put(QStringLiteral("memory"), QStringLiteral("MEMORY.MEMLST"), "the instrument's list");
    connectFromTheMenu();
    ASSERT_EQ(ombrix::scpiGetConnected(), 0);
    inMemoryListWindow([&](FmControlGeneral* w) {
        ASSERT_EQ(rows(w->LvInstr), QStringList({"MEMORY.MEMLST"}));
        ASSERT_TRUE(setFault(sim.port(), "MEM:CONF:CAT?=slow:3@once"));
        ASSERT_NO_FATAL_FAILURE(refreshTimesOut(w));
    });
}

}  // namespace refresh_test
