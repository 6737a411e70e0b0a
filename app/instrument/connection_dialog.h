/*
 * Declares FmConnection, the form that edits one LAN entry's name, address and port. dlgLoad runs
 * the three init steps, and OK stores the result in Connections through the connections module.
 */
#pragma once
// FmConnection: one LAN connection entered or changed (Selected empty: a new one).
#include "shell/dialog_stack.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmConnection : public StackedDialog {
    Q_OBJECT
public:
    explicit FmConnection(QWidget* parent = nullptr);
    void dlgLoad() override;

    void FmInit();
    void FmInitLang();
    void FmInitHelp();

    QLineEdit* TbConnectionName;
    QLineEdit* TbIpAddress;
    QLineEdit* TbIpPort;
    QLabel* LbConnectionName;
    QLabel* LbIpAddress;
    QLabel* LbIpPort;
    QGroupBox* FrIpConfig;
    QPushButton* BtOk;
    QPushButton* BtDefault;
    QPushButton* BtCancel;
    QPushButton* BtHelp;

private:
    void okClicked();
};
