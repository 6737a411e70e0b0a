/*
 * FmTransfer is the progress dialog a file-window transfer runs in. It builds a label, a progress
 * bar and a Cancel button, and the engine drives them through the TransferProgress overrides. The
 * first show schedules activate through a zero-delay timer. activate then runs the action chosen
 * in TransferAction, relists the changed pane and unloads the dialog. Cancel sets the shared
 * TransferCancel flag.
 */
#include "instrument/transfer_dialog.h"

#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Set by the caller before the dialog loads; a value outside the four transferaction constants
// runs nothing.
int16_t TransferAction = 0;

FmTransfer::FmTransfer(QTreeWidget* lvPc, QTreeWidget* lvInstr, QWidget* parent)
    : StackedDialog(parent), lvPc_(lvPc), lvInstr_(lvInstr) {
    Label = new QLabel(this);
    Label->setTextFormat(Qt::PlainText);
    Label->setMinimumWidth(300);
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    BtCancel = new QPushButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(progressBar);
    layout->addWidget(BtCancel, 0, Qt::AlignHCenter);
    connect(BtCancel, &QPushButton::clicked, this, &FmTransfer::requestCancel);
}

void FmTransfer::dlgLoad() {
    FmInit();
    started_ = false;
}

void FmTransfer::FmInit() {
    // The deleting text covers both delete actions and any other value.
    uint32_t id = txt::ProgressDeleting;
    if (TransferAction == transferaction::Upload) id = txt::ProgressUploading;
    if (TransferAction == transferaction::Download) id = txt::ProgressDownloading;
    Label->setText(LangGetString1(id, QStringLiteral(" ...")));
    // Cleared on each load so a cancel from an earlier series does not stop the next one.
    TransferCancel = false;
    TransferRunning = false;
    // A maximum of 1 until the engine's Series sets the real row count.
    progressBar->setMaximum(1);
    progressBar->setValue(progressBar->minimum());
    LangApplyForm(this, hlp::TransferLayout, txt::CaptionTransfer);
    LangApplyControl(BtCancel, txt::CaptionTransferCancel);
    setProperty("helpContextId", hlp::Transfer);
    BtCancel->setProperty("helpContextId", hlp::TransferCancel);
}

// Refused while an action runs, so the dialog cannot be unloaded mid-series.
bool FmTransfer::dlgQueryUnload() { return !TransferRunning; }

void FmTransfer::setLabel(const QString& text) { Label->setText(text); }

// At least 1: with no selected rows a 0..0 range would turn QProgressBar into a busy indicator.
void FmTransfer::setMaximum(int maximum) { progressBar->setMaximum(std::max(1, maximum)); }

void FmTransfer::setValue(int value) { progressBar->setValue(std::min(value, progressBar->maximum())); }

void FmTransfer::showEvent(QShowEvent* event) {
    StackedDialog::showEvent(event);
    // started_ makes later show events do nothing until dlgLoad resets it.
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, &FmTransfer::activate);
}

void FmTransfer::closeEvent(QCloseEvent* event) {
    // The close box stops the series after the row in hand; the dialog stays until then.
    requestCancel();
    // Ignoring the event keeps the window up; the dialog is removed only by DlgUnload once
    // activate finishes.
    event->ignore();
}

void FmTransfer::requestCancel() {
    // The engine sees the flag only after the row it is working on.
    LangApplyControl(Label, txt::TransferCanceling);
    TransferCancel = true;
}

void FmTransfer::activate() {
    // Guards against a second run starting while the pumped events of a running series are
    // processed.
    if (TransferRunning) return;
    // Lets the freshly shown dialog paint before the blocking action begins.
    QCoreApplication::processEvents();
    TransferRunning = true;
    const int32_t mask = ModelInfo.KindMask;
    switch (TransferAction) {
    case transferaction::Upload:
        // Each action relists the pane it changed: upload and instrument delete relist the
        // instrument pane, download and PC delete the PC pane.
        TrfUpload(lvPc_, this);
        TrfListInstrument(lvInstr_, mask, false);
        break;
    case transferaction::Download:
        TrfDownload(lvInstr_, this);
        TrfListPc(lvPc_, mask, false);
        break;
    case transferaction::DeleteInstrument:
        TrfDeleteInstrument(lvInstr_, this);
        TrfListInstrument(lvInstr_, mask, false);
        break;
    case transferaction::DeletePc:
        TrfDeletePc(lvPc_, this);
        TrfListPc(lvPc_, mask, false);
        break;
    default:
        break;
    }
    // Cleared before DlgUnload so dlgQueryUnload lets the dialog go.
    TransferRunning = false;
    DlgUnload(this, 0);
}
