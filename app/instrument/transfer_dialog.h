#pragma once
// FmTransfer: the small modal dialog every transfer of a file window runs in. The file
// window sets TransferAction and shows it; on its first activation it runs the action,
// refills the pane the action changed and closes itself. Cancel and the close box ask the
// series to stop after the row in hand; no close ends the dialog while the action runs.
#include "instrument/transfer_engine.h"
#include "shell/dialog_stack.h"

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace transferaction {
inline constexpr int16_t Upload = 7;
inline constexpr int16_t Download = 8;
inline constexpr int16_t DeleteInstrument = 9;
inline constexpr int16_t DeletePc = 10;
}  // namespace transferaction

extern int16_t TransferAction;

class FmTransfer : public StackedDialog, public TransferProgress {
    Q_OBJECT
public:
    FmTransfer(QTreeWidget* lvPc, QTreeWidget* lvInstr, QWidget* parent = nullptr);
    void FmInit();
    void dlgLoad() override;
    bool dlgQueryUnload() override;

    void setLabel(const QString& text) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;

    bool running() const { return TransferRunning; }

    QLabel* Label;
    QProgressBar* progressBar;
    QPushButton* BtCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void activate();
    void requestCancel();

    QTreeWidget* lvPc_;
    QTreeWidget* lvInstr_;
    bool TransferRunning = false;
    bool started_ = false;
};
