#pragma once
// Connecting to the instrument of the selected connection: the modal FmConnecting runs the
// sequence once (route command, wait, link connect, identification) and shows the outcome.
#include "shell/dialog_stack.h"
#include "shell/entry_points.h"

#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog that runs one connection attempt when it is first shown.
class FmConnecting : public StackedDialog {
    Q_OBJECT
public:
    explicit FmConnecting(QWidget* parent = nullptr);
    void dlgLoad() override;
    bool dlgQueryUnload() override;

    QLineEdit* TbStatus;
    QLabel* LbDebug;
    QPushButton* BtCancel;
    bool CancelRequested = false;
    bool SequenceRunning = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate();
    bool activated_ = false;  // the sequence runs once per dialog, on its first show
};

void conHandleConnection(QLineEdit* status, QLabel* diagnostic);
void conStartConnecting();
void conAutoConnect(bool connectedAtExit);
void conShowConnectDialog();
QString conInstrumentPrefix(int16_t instrumentKnown);
// What this subsystem hands the shell at start-up: the entry points above (menus,
// toolbar, start-up, "@3") and the [connection] keys of the settings file.
ConnectionEntries& conEntryPoints();

// Waits of the sequence. Tests shorten them; the program always runs with the defaults.
struct ConTiming {
    int routeWaitMs = 800;
    int32_t connectTimeoutMs = 5000;
    int doneWaitMs = 2000;
    int cancelWaitMs = 1000;
};
void conSetTimingForTests(const ConTiming& timing);
