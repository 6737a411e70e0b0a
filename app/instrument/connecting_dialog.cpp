#include "instrument/connecting_dialog.h"

#include "instrument/connect_dialog.h"
#include "instrument/connections.h"
#include "instrument/identification.h"
#include "shell/link_calls.h"
#include "shell/entry_points.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"
#include "desktop/shell.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace {

ConTiming gTiming;

void pumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The route command drops a stale host route before each attempt. It is started by path
// with an argument vector, never through a command interpreter, and only for a plain
// dotted IPv4 address; nobody waits for it or reads its output.
bool startRouteDelete(const QString& address) {
    if (!conIsDottedIPv4(address)) return false;
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty()) {
        // Unprivileged users often lack the system folders in PATH.
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    if (ip.isEmpty()) return false;
    return desktop::startHidden({ip.toStdString(), "route", "delete", address.toStdString()}) > 0;
}

}  // namespace

void conSetTimingForTests(const ConTiming& timing) { gTiming = timing; }

void conHandleConnection(QLineEdit* statusBox, QLabel* diagnostic) {
    QPointer<QLineEdit> status(statusBox);
    QPointer<QLabel> diag(diagnostic);
    auto setStatus = [&](const QString& text) {
        if (status) status->setText(text);
    };
    auto setDiag = [&](const QString& text) {
        if (diag) diag->setText(text);
    };
    // Whatever way the sequence ends, the attempt is over: a flag left set would lock the
    // connect dialog's buttons and the file windows.
    struct ClearConnecting {
        ~ClearConnecting() { Connections.Connecting = false; }
    } clearOnExit;
    Connections.Connecting = true;

    // The selected entry may come from the settings file: only an entry of our own lists
    // reaches the route command and the link.
    if (!conSelectedIsStored()) {
        setStatus(LangGetString(txt::ConnectingError));
        return;
    }
    const QStringList parts = conSplitEntry(Connections.Selected);
    const QString& name = parts[0];
    const QString& address = parts[1];
    int16_t port = 0;
    conToInt16(parts[2], port);

    setStatus(LangGetString(txt::ConnectingStart) + name);
    pumpMessages();

    if (!startRouteDelete(address)) {
        setStatus(LangGetString(txt::ConnectingError));
        return;
    }
    setDiag(QStringLiteral("route delete"));
    pumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(gTiming.routeWaitMs));
    pumpMessages();

    int16_t linkStatus = 1;
    const QString answer = ombrix::scpiConnect(linkStatus, 1, address, port, gTiming.connectTimeoutMs);
    if (linkStatus != 0) {
        // The link library has closed the link already.
        setStatus(LangGetString(txt::ConnectingError));
        setDiag(QStringLiteral("SCPI connect not successfull."));
        return;
    }
    setDiag(answer);
    const ConIdentification id = conIdentify(answer, [](int textId) { return LangGetString(textId); });
    if (id.setsInstrumentKnown) Connections.InstrumentKnown = id.instrumentKnown;
    if (!id.known) ombrix::scpiDisconnect();
    setStatus(id.status);
}

FmConnecting::FmConnecting(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("FmConnecting"));
    setWindowTitle(QStringLiteral("Connect"));
    TbStatus = new QLineEdit(this);
    TbStatus->setObjectName(QStringLiteral("TbStatus"));
    TbStatus->setReadOnly(true);
    TbStatus->setMinimumWidth(320);
    LbDebug = new QLabel(this);
    LbDebug->setObjectName(QStringLiteral("LbDebug"));
    LbDebug->setTextFormat(Qt::PlainText);
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TbStatus);
    layout->addWidget(LbDebug);
    layout->addLayout(buttons);

    connect(BtCancel, &QPushButton::clicked, this, [this] { CancelRequested = true; });
}

void FmConnecting::dlgLoad() {
    LangApplyForm(this, hlp::ConnectingLayout, txt::CaptionConnecting);
    LangApplyControl(BtCancel, txt::CaptionConnectingCancel);
    LbDebug->clear();
    setProperty("helpContextId", hlp::Connecting);
    BtCancel->setProperty("helpContextId", hlp::ConnectingCancel);
    SequenceRunning = true;
    CancelRequested = false;
    activated_ = false;
    LbDebug->hide();
}

bool FmConnecting::dlgQueryUnload() { return !SequenceRunning; }

void FmConnecting::showEvent(QShowEvent* event) {
    StackedDialog::showEvent(event);
    // Only the first show starts the sequence; the desktop handing focus back must not.
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, &FmConnecting::activate);
}

void FmConnecting::activate() {
    conHandleConnection(TbStatus, LbDebug);
    pumpMessages();
    if (CancelRequested) {
        TbStatus->setText(LangGetString(txt::ConnectingCanceling));
        LbDebug->clear();
        IntervalWait(gTiming.cancelWaitMs);
    } else {
        IntervalWait(gTiming.doneWaitMs);
    }
    SequenceRunning = false;
    if (!CancelRequested) {
        DlgUnload(this, 0);
    } else {
        ombrix::scpiDisconnect();
        DlgUnload(this, 1);
    }
}

void conStartConnecting() {
    if (Connections.Connecting) return;
    Connections.Connecting = true;
    FmConnecting dialog(ShellMainWindow());
    DlgShowModal(&dialog);
    // Also when the dialog could not be shown at all.
    Connections.Connecting = false;
}

void conAutoConnect(bool connectedAtExit) {
    if (connectedAtExit) conStartConnecting();
    if (ombrix::scpiGetConnected() != 0) conShowConnectDialog();
}

void conShowConnectDialog() {
    StatusBeginAction();
    FmConnect dialog(ShellMainWindow());
    DlgShow(&dialog);
    StatusEndAction();
}

QString conInstrumentPrefix(int16_t instrumentKnown) {
    return LangGetString(instrumentKnown == 1 ? txt::InstrumentPrefix : txt::NoInstrumentPrefix);
}

namespace {

class Connection : public ConnectionEntries {
public:
    void showConnectDialog() override { conShowConnectDialog(); }
    bool connectedAtExit() override { return ConnectedAtExit; }
    void autoConnect(bool connectedAtExit) override { conAutoConnect(connectedAtExit); }
    std::optional<QString> instrumentPrefix() override { return conInstrumentPrefix(Connections.InstrumentKnown); }
    void readSettings(const QString& file) override { conReadIni(file); }
    void writeSettings(const QString& file) override { conWriteIni(file); }
};

}  // namespace

ConnectionEntries& conEntryPoints() {
    static Connection connection;
    return connection;
}
