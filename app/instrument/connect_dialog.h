#pragma once
// FmConnect: the user picks a named connection, connects or disconnects, and adds, edits
// and removes LAN connections.
#include "shell/dialog_stack.h"

class QGroupBox;
class QPushButton;
class QTabBar;
class QTreeWidget;

class FmConnect : public StackedDialog {
    Q_OBJECT
public:
    enum Tab { TabUsb = 0, TabLan = 1 };

    explicit FmConnect(QWidget* parent = nullptr);
    void dlgLoad() override;

    void SelectTab();
    void RefreshList();

    QTabBar* TcConnect;
    QTreeWidget* LvIpAddress;
    QGroupBox* FrIpConfig;
    QPushButton* BtCon;
    QPushButton* BtDisc;
    QPushButton* BtAdd;
    QPushButton* BtEdit;
    QPushButton* BtRemove;
    QPushButton* BtCancel;
    QPushButton* BtHelp;

private:
    QString selectedEntry() const;  // the list's selected item as "name:address:port"
    void connectClicked();
    void editClicked();
    void showConnectionDialog();
};
