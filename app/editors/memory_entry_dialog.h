#pragma once
// The memory entry dialog: edits MemoryItemEdit, the memory the memory list editor hands
// over. OK checks every field against the instrument's limits and the three combination
// rules of the list library before it writes the entry; Delete empties it; Cancel leaves it.
#include "shell/dialog_stack.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class fmEditorMemoryListProp : public StackedDialog {
    Q_OBJECT
public:
    explicit fmEditorMemoryListProp(QWidget* parent = nullptr);
    void dlgLoad() override;

    QLineEdit *TbFrequency, *TbSquelchVal, *TbAttennaNumber, *TbDescription, *TbDFSquelchVal, *TbDFMeasurementTime;
    QComboBox *CbModulation, *CbBandwidth, *CbSquelchStat, *CbAttnStatus, *CbAFCStatus, *CbStatus, *CbDFSquelchStat,
        *CbFrequencySpan, *CbDFStep, *CbDFBw;
    QPushButton *BtOk, *BtCancel, *BtDelete, *BtHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    void cancel();
    void deleteEntry();
    bool checkFrequency(double& value, bool report);
    bool checkSquelch(double& value, bool report);
    bool checkAntenna(int16_t& value, bool report);
    bool checkDfSquelch(double& value, bool report);
    bool checkMeasTime(double& value, bool report);
    bool checkDescription();

    bool changedOnEntry_ = false;
};
