#pragma once
// The four actions of a file window on the selected rows of one pane: upload, download,
// delete on the instrument and delete on the PC. Each walks its pane in list order, one
// selected row at a time, shows progress, lets the GUI run between rows and stops after
// a finished row once TransferCancel is set. The instrument holds one antenna, memory and
// suppress list: those always count as present there and cannot be deleted there.
// K-factor tables and correction sets are stored by name; replacing one removes the
// instrument's copy before the new one is sent, as the instrument requires.
#include <QString>
#include <QTreeWidget>

#include <cstdint>

// The progress display of a running series (the transfer dialog).
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    virtual void setLabel(const QString& text) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
};

extern bool TransferCancel;

// A list kind may ask for a time-out of its own when it replaces the instrument's copy.
inline constexpr int32_t kTransferTimeoutMs = 15000;
// Caps the time-out of every file transfer (0: none). Tests shorten it; the program always
// runs with the time-outs above.
void TrfSetTimeoutCapForTests(int32_t capMs);

void TrfUpload(QTreeWidget* pcList, TransferProgress* progress);
void TrfDownload(QTreeWidget* instrumentList, TransferProgress* progress);
void TrfDeleteInstrument(QTreeWidget* instrumentList, TransferProgress* progress);
void TrfDeletePc(QTreeWidget* pcList, TransferProgress* progress);

// Where a row of a pane lives on the PC; empty when the name could leave the folder.
// Names from the instrument (catalogName) must also be fit for a quoted command argument.
QString TrfLocalPath(const QString& name, bool catalogName = true);
