// The transfer dialog: its label before the first row, the refilled pane, and cancel
// requests while the series runs (Cancel, the close box, Esc).
#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/list_names.h"
#include "instrument/transfer_dialog.h"
#include "shell/dialog_stack.h"
#include "shell/test_seam.h"
#include "transfer_sim.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

class TransferDialog : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        DlgReset();
        PcFolder = QDir::cleanPath(pc.path());
        lvPc = TrfCreatePane(nullptr);
        lvInstr = TrfCreatePane(nullptr);
        ASSERT_GT(sim.port(), 0);
        // Tables T1, T2 and T3 get 4000, 8000 and 12000 bytes of 'b', 'c' and 'd', so each file
        // has its own size and content.
        for (int i = 1; i <= 3; ++i) sim.put("kfactor", QString("T%1.KFCTAB").arg(i), QByteArray(4000 * i, char('a' + i)));
        ASSERT_EQ(trftest::connectTo(sim.port()), 0);
        ModFileInit(2);
        // The pane has rows only after this catalog listing for the kind set by ModFileInit(2), so
        // the selection loop has to come after it.
        TrfListInstrument(lvInstr, ModelInfo.KindMask, true);
        for (int i = 0; i < lvInstr->topLevelItemCount(); ++i) lvInstr->topLevelItem(i)->setSelected(true);
    }
    void TearDown() override {
        trftest::disconnect();
        delete lvPc;
        delete lvInstr;
        seam::deactivate();
    }
    // Runs a download in the dialog; during() sees the dialog at each progress step.
    int16_t runDownload(std::function<void(FmTransfer&, int)> during) {
        TransferAction = transferaction::Download;
        FmTransfer dialog(lvPc, lvInstr);
        // Values of 0 are skipped, so during() first runs at v == 1, inside DlgShow's event loop
        // while the first row is in hand.
        QObject::connect(dialog.progressBar, &QProgressBar::valueChanged, &dialog,
                         [&](int v) { if (v > 0 && during) during(dialog, v); });
        dialog.dlgLoad();
        // Read after dlgLoad but before DlgShow: the label as it stands before any row is
        // transferred.
        firstLabel = dialog.Label->text();
        const int16_t result = DlgShow(&dialog);
        lastLabel = dialog.Label->text();
        return result;
    }
    QStringList pcRows() {
        QStringList out;
        for (int i = 0; i < lvPc->topLevelItemCount(); ++i) out << lvPc->topLevelItem(i)->text(0);
        // Sorted so that the comparisons do not depend on the order in which the pane was
        // refilled.
        out.sort();
        return out;
    }
    trftest::Sim sim;
    QTemporaryDir pc;
    QTreeWidget* lvPc = nullptr;
    QTreeWidget* lvInstr = nullptr;
    QString firstLabel, lastLabel;
};

TEST_F(TransferDialog, RunsTheActionRefillsThePaneAndCloses) {
    EXPECT_EQ(runDownload(nullptr), 0);
    EXPECT_EQ(firstLabel.toStdString(), "Downloading  ...");
    EXPECT_EQ(lastLabel.toStdString(), "Downloading T3.KFCTAB");
    // The PC pane was refilled after the series and now lists all three downloaded tables.
    EXPECT_EQ(pcRows().join(',').toStdString(), "T1.KFCTAB,T2.KFCTAB,T3.KFCTAB");
    // A count of 0 means the dialog left the dialog stack once the series ended.
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(TransferDialog, CancelAndTheCloseBoxStopAfterTheRowInHand) {
    for (int way = 0; way < 2; ++way) {
        // Empties the PC folder between the two ways, so the second run's checks see only its own
        // files.
        for (const QString& f : QDir(pc.path()).entryList(QDir::Files)) QFile::remove(pc.filePath(f));
        EXPECT_EQ(runDownload([way](FmTransfer& d, int v) {
                      // Acts only at the first row; that row still finishes, so exactly T1.KFCTAB
                      // reaches the PC and the run still returns 0.
                      if (v != 1) return;
                      if (way == 0) d.BtCancel->click();
                      else d.close();
                      EXPECT_TRUE(d.isVisible());  // it stays until the series has stopped
                  }),
                  0);
        EXPECT_EQ(lastLabel.toStdString(), "Canceling");
        EXPECT_EQ(pcRows().join(',').toStdString(), "T1.KFCTAB") << way;
        EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files).join(',').toStdString(), "T1.KFCTAB");
    }
}

TEST_F(TransferDialog, EscDoesNotEndARunningTransfer) {
    // Esc reaches a stacked dialog as the program's own unload with result 1.
    bool refused = false;
    EXPECT_EQ(runDownload([&](FmTransfer& d, int v) {
                  // DlgUnload returning false means the unload was refused; the series then goes
                  // on through all three rows.
                  if (v == 1) refused = !DlgUnload(&d, 1);
              }),
              0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(pcRows().size(), 3);
}

}  // namespace
