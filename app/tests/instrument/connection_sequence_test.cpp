// The connect sequence against the simulated instrument: the query it sends, the outcome
// per identification answer, time-out, cancel, re-entry, the start-up auto-connect, and
// the processes it starts.
#include "child_run.h"
#include "connection_sim.h"
#include "required_means.h"
#include "instrument/connect_dialog.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connections.h"
#include "shell/link_calls.h"
#include "shell/dialog_stack.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "text_ids.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

// This is the exact text the simulator must receive. A received() list holding only this entry
// shows that one query went out and nothing else did.
const QString kIdnQuery = QStringLiteral("*IDN?;*WAI;:SYST:ERR:CODE?");

// The program's pauses shortened. The connect keeps a long time-out: the simulator answers
// the identification when a busy machine lets it, and a connect that succeeds ends at the
// first tenth of its time-out that finds it done.
ConTiming fastTiming() {
    ConTiming t;
    t.routeWaitMs = 20;
    t.connectTimeoutMs = 10000;
    t.doneWaitMs = 150;
    t.cancelWaitMs = 100;
    return t;
}

// result holds DlgShowModal's return value. In these tests 0 means the attempt ran to its end, 1
// follows a cancel, and 3 is read as the dialog never opening.
struct Outcome {
    int result = -1;
    QStringList statuses;  // every text the status line showed, in order
    QString diagnostic;    // the diagnostic line as the dialog closed
};

class ConnectionSequence : public ::testing::Test {
protected:
    // Each test starts with only the two presets stored, nothing selected, an empty dialog stack,
    // the seam active and the shortened waits.
    void SetUp() override {
        Connections = ConnectionsType{};
        Connections.Lan[0] = ConPresetLan;
        Connections.Usb[0] = ConPresetUsb;
        ConnectedAtExit = false;
        DlgReset();
        seam::activate();
        conSetTimingForTests(fastTiming());
    }
    // The link is closed so that one left open by a failing test cannot make the next test read
    // scpiGetConnected as 0. The default waits are restored for later suites.
    void TearDown() override {
        ombrix::scpiDisconnect();
        conSetTimingForTests(ConTiming{});
        seam::deactivate();
    }

    // The entry goes into Lan[1] as well as Selected, because an attempt uses only a selection
    // that is a stored, valid entry.
    static void useEntry(const QString& entry) {
        Connections.Lan[1] = entry;
        Connections.Selected = entry;
    }

    // Runs the connecting dialog as conStartConnecting does; onStatus sees each status text.
    Outcome runConnecting(std::function<void(FmConnecting*, const QString&)> onStatus = {}) {
        Outcome out;
        FmConnecting dialog;
        // The handler is connected before the dialog is shown, so the first status text is
        // recorded. The dialog is the context object, so the handler goes away with it.
        QObject::connect(dialog.TbStatus, &QLineEdit::textChanged, &dialog, [&](const QString& text) {
            out.statuses << text;
            if (onStatus) onStatus(&dialog, text);
        });
        // The flag is set here the same way conStartConnecting sets it. The tests then check that
        // the dialog clears it again.
        Connections.Connecting = true;
        out.result = DlgShowModal(&dialog);
        EXPECT_NE(out.result, 3) << "the connecting dialog did not open";
        out.diagnostic = dialog.LbDebug->text();
        return out;
    }

    contest::FakeRouteCommand route_;
};

// In these tests scpiGetConnected returns 0 while the link is open. For each supported answer, the
// attempt must end with result 0, exactly two status texts and the raw answer on the diagnostic
// line. InstrumentKnown must be set to 1, Connecting must be cleared, and a single query must have
// been sent.
TEST_F(ConnectionSequence, SupportedInstrumentsStayConnected) {
    for (const char* idn : {"Tarvenix,Quarn,100123/004,2.10", "TARVENIX, Pellow ,1,2", "Tarvenix,  Belvik,1,2,3,4"}) {
        contest::Sim sim(QString::fromLatin1(idn));
        ASSERT_GT(sim.port(), 0) << sim.errors();
        useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
        Connections.InstrumentKnown = 0;
        const Outcome o = runConnecting();
        EXPECT_EQ(o.result, 0) << idn;
        EXPECT_EQ(o.statuses, QStringList({"Start connecting to Bench", "Successfully connected"})) << idn;
        EXPECT_EQ(o.diagnostic, QString::fromLatin1(idn));
        EXPECT_EQ(ombrix::scpiGetConnected(), 0) << idn;
        EXPECT_EQ(Connections.InstrumentKnown, 1) << idn;
        EXPECT_FALSE(Connections.Connecting);
        EXPECT_EQ(sim.received(), QStringList{kIdnQuery}) << idn;
        // The link is closed on each pass so that the next simulator's attempt starts without one.
        ombrix::scpiDisconnect();
    }
}

// An unsupported answer still gives result 0, but the link is closed at once and the last status
// names whatever answered. InstrumentKnown drops to 0 only when the maker matches and the model
// does not; otherwise it stays at 1.
TEST_F(ConnectionSequence, OtherInstrumentsAreDisconnectedAtOnce) {
    const struct {
        const char* idn;
        const char* status;
        int markAfter;  // InstrumentKnown was 1 before
    } cases[] = {
        {"Tarvenix,Zorbix,1,2", "Could not connect to Tarvenix Zorbix", 0},
        {"Othermaker,Quarn,1,2", "Could not connect to Othermaker Quarn", 1},
        {" Tarvenix,Quarn,1,2", "Could not connect to  Tarvenix Quarn", 1},
        {"Tarvenix,Quarn,1", "Could not connect to unknown instrument", 1},
    };
    for (const auto& c : cases) {
        contest::Sim sim(QString::fromLatin1(c.idn));
        ASSERT_GT(sim.port(), 0) << sim.errors();
        useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
        Connections.InstrumentKnown = 1;
        const Outcome o = runConnecting();
        EXPECT_EQ(o.result, 0) << c.idn;
        // This guards the call to last(), which must not run on an empty list.
        ASSERT_FALSE(o.statuses.isEmpty());
        EXPECT_EQ(o.statuses.last(), QString::fromLatin1(c.status)) << c.idn;
        EXPECT_EQ(ombrix::scpiGetConnected(), 1) << c.idn;
        EXPECT_EQ(Connections.InstrumentKnown, c.markAfter) << c.idn;
        EXPECT_EQ(sim.received(), QStringList{kIdnQuery}) << c.idn;
    }
}

// With the time-out cut to 1000 ms and a port the test expects to have no listener, the error text
// must not appear before the time-out has passed. The link must stay closed and Connecting must be
// cleared.
TEST_F(ConnectionSequence, NoListenerGivesConnectionErrorAfterTheTimeOut) {
    ConTiming timing = fastTiming();
    timing.connectTimeoutMs = 1000;
    conSetTimingForTests(timing);
    const int port = contest::freePort();
    ASSERT_GT(port, 0);
    useEntry(QString("Gone:127.0.0.1:%1").arg(port));
    QElapsedTimer clock;
    clock.start();
    qint64 errorAt = -1;
    const Outcome o = runConnecting([&](FmConnecting*, const QString& text) {
        // The elapsed time is measured from before runConnecting, so it also includes the time
        // taken to open the dialog.
        if (text == "Connection error") errorAt = clock.elapsed();
    });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.statuses.last(), "Connection error");
    EXPECT_EQ(o.diagnostic, "SCPI connect not successfull.");
    EXPECT_GE(errorAt, timing.connectTimeoutMs);
    EXPECT_NE(ombrix::scpiGetConnected(), 0);
    EXPECT_FALSE(Connections.Connecting);
}

// The second conStartConnecting runs while the first attempt's dialog is up and Connecting is
// still true. A single dialog and a single query show that the call returned without opening
// anything or sending anything.
TEST_F(ConnectionSequence, SecondStartWhileOneRunsDoesNothing) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
    int shown = 0;
    bool triedAgain = false;
    // The second start comes from inside the first attempt's dialog.
    seam::setDialogResponder([&](QDialog* d) {
        if (!qobject_cast<FmConnecting*>(d)) return;
        ++shown;
        // triedAgain allows only one retry. Otherwise each dialog that opened would start another
        // attempt.
        if (triedAgain) return;
        triedAgain = true;
        conStartConnecting();
    });
    conStartConnecting();
    EXPECT_TRUE(triedAgain);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(sim.received(), QStringList{kIdnQuery});
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
    EXPECT_FALSE(Connections.Connecting);
}

// The cancel is clicked on the first status text. Even so, the blocking connect completes first
// ("Successfully connected") before "Canceling connection." is shown. The dialog then returns 1,
// leaves the diagnostic line empty and closes the link.
TEST_F(ConnectionSequence, CancelDuringTheSequenceDisconnectsWithResultOne) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
    const Outcome o = runConnecting([](FmConnecting* d, const QString& text) {
        if (text.startsWith("Start connecting")) d->BtCancel->click();
    });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.statuses,
              QStringList({"Start connecting to Bench", "Successfully connected", "Canceling connection."}));
    EXPECT_TRUE(o.diagnostic.isEmpty());
    EXPECT_EQ(ombrix::scpiGetConnected(), 1);
    EXPECT_EQ(sim.received(), QStringList{kIdnQuery});  // the blocking connect is never interrupted
}

// The cancel arrives 50 ms after success, inside the 150 ms final wait. The link is still open at
// that moment, and no further status text appears before the dialog returns 1 and the link closes.
TEST_F(ConnectionSequence, CancelDuringTheFinalWaitDisconnectsWithResultOne) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
    bool connectedDuringWait = false;
    const Outcome o = runConnecting([&](FmConnecting* d, const QString& text) {
        if (text != "Successfully connected") return;
        // Using the dialog as the timer's context keeps the timer from firing after the dialog has
        // been destroyed.
        QTimer::singleShot(50, d, [&, d] {
            connectedDuringWait = ombrix::scpiGetConnected() == 0;
            EXPECT_FALSE(DlgUnload(d, 1));  // the dialog stays while the sequence runs
            d->BtCancel->click();
        });
    });
    EXPECT_TRUE(connectedDuringWait);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.statuses.last(), "Successfully connected");
    EXPECT_EQ(ombrix::scpiGetConnected(), 1);
}

// A message box opened over the dialog and then closed hands the activation back to the dialog.
// The sequence must not run again: the statuses stay at exactly two, one query is sent and the
// link stays open.
TEST_F(ConnectionSequence, ReactivationDoesNotRepeatTheSequence) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
    int boxes = 0;
    const Outcome o = runConnecting([&](FmConnecting* d, const QString& text) {
        if (text != "Successfully connected") return;
        // A box over the dialog closes and hands the activation back to it.
        QTimer::singleShot(20, d, [&, d] {
            // Queuing an Ok press lets MsgShow return without a user.
            seam::scriptMessages({seam::Press::Ok});
            MsgShow(txt::MsgInvalidIpAddress);
            ++boxes;
            // Activating the dialog again produces the event whose repeat must not restart the
            // sequence.
            d->activateWindow();
        });
    });
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.statuses, QStringList({"Start connecting to Bench", "Successfully connected"}));
    EXPECT_EQ(sim.received(), QStringList{kIdnQuery});
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
}

// Four selections are refused: an entry stored nowhere, text that is not an entry, an entry with
// two parts, and a stored entry whose address has a leading blank. Each still opens the connecting
// dialog, but nothing reaches the simulator and no link opens.
TEST_F(ConnectionSequence, SelectedEntryMustBeAStoredValidEntry) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    const QString foreign = QString("Bench:127.0.0.1:%1").arg(sim.port());
    int shown = 0;
    seam::setDialogResponder([&](QDialog* d) {
        if (qobject_cast<FmConnecting*>(d)) ++shown;
    });
    // Stored and valid, but not a plain dotted address: it never reaches the route command.
    const QString spaced = QString("Spaced: 127.0.0.1:%1").arg(sim.port());
    Connections.Lan[2] = spaced;
    // conValidEntry accepts the blank before the address, while conIsDottedIPv4 refuses it.
    ASSERT_TRUE(conValidEntry(spaced));
    for (const QString& selected : {foreign, QStringLiteral("junk"), QStringLiteral("a:127.0.0.1"), spaced}) {
        Connections.Selected = selected;  // as read from a settings file, not in the lists
        conStartConnecting();
        // The flag is cleared after each refused attempt, so the re-entry check does not block the
        // next one.
        EXPECT_FALSE(Connections.Connecting) << selected.toStdString();  // a later attempt is not blocked
    }
    EXPECT_EQ(shown, 4);
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_NE(ombrix::scpiGetConnected(), 0);
    // The same entry once stored is used.
    useEntry(foreign);
    const Outcome o = runConnecting();
    EXPECT_EQ(o.statuses.last(), "Successfully connected");
}

// The first attempt runs with no responder and leaves the link open. The connect dialog then opens
// in its disconnect state: the LAN tab is shown, every control except Disconnect is disabled, and
// the connected row is marked and selected.
TEST_F(ConnectionSequence, ConnectDialogWhileConnected) {
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    useEntry(QString("Bench:127.0.0.1:%1").arg(sim.port()));
    conStartConnecting();
    ASSERT_EQ(ombrix::scpiGetConnected(), 0);
    bool ran = false;
    seam::setDialogResponder([&](QDialog* d) {
        auto* f = qobject_cast<FmConnect*>(d);
        if (!f) return;
        ran = true;
        EXPECT_EQ(f->windowTitle(), "Instrument Disconnect");
        EXPECT_EQ(f->TcConnect->currentIndex(), FmConnect::TabLan);
        EXPECT_FALSE(f->TcConnect->isEnabled());
        EXPECT_FALSE(f->FrIpConfig->isEnabled());
        EXPECT_FALSE(f->BtCon->isEnabled());
        EXPECT_FALSE(f->BtAdd->isEnabled());
        EXPECT_FALSE(f->BtEdit->isEnabled());
        EXPECT_FALSE(f->BtRemove->isEnabled());
        EXPECT_TRUE(f->BtDisc->isEnabled());
        // Rows follow the Lan slots here, so row 1 is the entry stored in Lan[1] by useEntry and
        // row 0 is the preset.
        const QTreeWidgetItem* bench = f->LvIpAddress->topLevelItem(1);
        ASSERT_TRUE(bench);
        EXPECT_EQ(bench->data(0, Qt::UserRole).toString(), "LanConnected");
        EXPECT_TRUE(bench->isSelected());
        EXPECT_EQ(f->LvIpAddress->topLevelItem(0)->data(0, Qt::UserRole).toString(), "LanNotConnected");

        // Disconnecting from within the dialog closes the link and puts the dialog back into its
        // connect state. A new Connect from the list then hides the dialog once the link is open,
        // which is why the simulator sees two queries.
        f->BtDisc->click();
        EXPECT_EQ(ombrix::scpiGetConnected(), 1);
        EXPECT_EQ(f->windowTitle(), "Instrument Connect");
        EXPECT_TRUE(f->BtCon->isEnabled());
        EXPECT_TRUE(f->TcConnect->isEnabled());

        // Connect again from the list: the dialog closes once the instrument is connected.
        f->LvIpAddress->setCurrentItem(f->LvIpAddress->topLevelItem(1));
        f->BtCon->click();
        EXPECT_FALSE(f->isVisible());
    });
    conShowConnectDialog();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
    EXPECT_EQ(sim.received(), QStringList({kIdnQuery, kIdnQuery}));
}

// This test uses the program's own waits. Auto-connect with an unreachable entry must show the
// connecting dialog, then "Connection error", then the connect dialog, which the responder
// cancels.
TEST_F(ConnectionSequence, StartUpWithoutInstrumentShowsErrorThenConnectDialog) {
    conSetTimingForTests(ConTiming{});  // the program's own waits, once
    const int port = contest::freePort();
    ASSERT_GT(port, 0);
    useEntry(QString("Gone:127.0.0.1:%1").arg(port));
    QStringList events;
    QElapsedTimer clock;
    clock.start();
    qint64 errorAt = -1;
    seam::setDialogResponder([&](QDialog* d) {
        if (auto* c = qobject_cast<FmConnecting*>(d)) {
            events << "connecting";
            QObject::connect(c->TbStatus, &QLineEdit::textChanged, c, [&](const QString& text) {
                events << text;
                if (text == "Connection error") errorAt = clock.elapsed();
            });
        } else if (auto* f = qobject_cast<FmConnect*>(d)) {
            events << "connect dialog";
            f->BtCancel->click();
        }
    });
    conAutoConnect(true);
    // The status handler is attached only when the responder sees the dialog, so whether the start
    // text is recorded depends on timing. It is removed before the comparison.
    events.removeAll("Start connecting to Gone");  // may come before the dialog is seen
    EXPECT_EQ(events, QStringList({"connecting", "Connection error", "connect dialog"}));
    // Under the default waits, the error must come no earlier than 5800 ms after the clock
    // started.
    EXPECT_GE(errorAt, 800 + 5000);
    EXPECT_FALSE(Connections.Connecting);
}

// If the link was not open last time, auto-connect opens only the connect dialog. Cancelling it
// lets the call return.
TEST_F(ConnectionSequence, StartUpNotConnectedLastTimeOpensOnlyTheConnectDialog) {
    QStringList events;
    seam::setDialogResponder([&](QDialog* d) {
        events << d->objectName();
        if (auto* f = qobject_cast<FmConnect*>(d)) f->BtCancel->click();
    });
    conAutoConnect(false);
    EXPECT_EQ(events, QStringList{"FmConnect"});
}

// One attempt inside a process traced from outside (see RouteCommandStartsNoShell).
TEST_F(ConnectionSequence, TracedAttempt) {
    // The port is passed in by the parent test, whose simulator answers this attempt. Without it
    // the test skips, so a plain run has no port to connect to.
    const QString port = qEnvironmentVariable("LUMIVO_CONNECT_TRACED_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "runs only under RouteCommandStartsNoShell";
    useEntry(QString("Bench:127.0.0.1:%1").arg(port));
    const Outcome o = runConnecting();
    EXPECT_EQ(o.statuses.last(), "Successfully connected");
}

// strace watches every program the attempt starts: the route command is run directly with
// its argument vector, and no command interpreter ever starts.
TEST_F(ConnectionSequence, RouteCommandStartsNoShell) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
    contest::Sim sim(QStringLiteral("Tarvenix,Quarn,1,2"));
    ASSERT_GT(sim.port(), 0) << sim.errors();
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.log"));
    QProcessEnvironment env = childrun::testProgramEnvironment();
    env.insert(QStringLiteral("LUMIVO_CONNECT_TRACED_PORT"), QString::number(sim.port()));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));  // leak checks cannot run traced
    QProcess traced;
    traced.setProcessEnvironment(env);
    // "-f" follows child processes and only execve/execveat calls are traced. "-s 256" keeps
    // argument strings long enough to compare. The same binary runs again, filtered down to
    // TracedAttempt.
    traced.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-s"), QStringLiteral("256"),
                          QStringLiteral("-e"), QStringLiteral("trace=execve,execveat"), QStringLiteral("-o"), trace,
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=ConnectionSequence.TracedAttempt")});
    ASSERT_TRUE(traced.waitForFinished(120000));
    // A failure that mentions ptrace means tracing was refused here, so the test skips rather than
    // fails.
    if (traced.exitCode() != 0 && traced.readAllStandardError().contains("ptrace")) {
        SKIP_FOR_WANT_OF_MEANS() << "tracing is not permitted here";
    }
    ASSERT_EQ(traced.exitCode(), 0) << traced.readAllStandardOutput().toStdString();
    // The child's attempt reached the parent's simulator with exactly one query.
    EXPECT_EQ(sim.received(), QStringList{kIdnQuery});

    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // 123 execve("/path/prog", ["prog", "arg"], 0x... /* 9 vars */) = 0
    const QRegularExpression call(QString::fromLatin1(R"re(execve(?:at)?\("([^"]*)", \[(.*)\], .*\) = 0)re"));
    QStringList started;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const auto m = call.match(QString::fromLatin1(line));
        if (m.hasMatch()) started << m.captured(1) + QStringLiteral(" | ") + m.captured(2);
    }
    // Exactly two programs must start: the traced test binary itself and the route command.
    ASSERT_EQ(started.size(), 2) << started.join("\n").toStdString();
    EXPECT_TRUE(started[0].startsWith(QCoreApplication::applicationFilePath()));
    const QStringList route = started[1].split(QStringLiteral(" | "));
    EXPECT_TRUE(route[0].endsWith(QStringLiteral("/ip"))) << started[1].toStdString();
    // The argument vector must be exactly the path as argv[0], followed by route, delete and the
    // address, with no shell wrapped around it.
    EXPECT_EQ(route[1], QStringLiteral("\"%1\", \"route\", \"delete\", \"127.0.0.1\"").arg(route[0]));
    // This rejects any started program whose file name is a common command interpreter.
    for (const QString& s : started) {
        const QString program = QFileInfo(s.section(QStringLiteral(" | "), 0, 0)).fileName();
        EXPECT_FALSE(QStringList({"sh", "bash", "dash", "zsh", "busybox"}).contains(program)) << s.toStdString();
    }
}

}  // namespace
