#pragma once
// The window selection dialog: the operator picks one or more of the windows the caller
// listed in SelectedWindows (newest first); OK leaves the chosen ones there, any other
// way out leaves the list empty. SelectPreset says which are selected when it opens,
// SelectMode 2 lets Insert confirm it.
#include "shell/dialog_stack.h"

class QListWidget;
class QPushButton;

class FmSelectWindow : public StackedDialog {
    Q_OBJECT
public:
    explicit FmSelectWindow(QWidget* parent = nullptr);
    void dlgLoad() override;

    void UpdateButtons();
    void SelectAllItems(bool select);
    void ok();
    void cancel();

    QListWidget* LxWin;
    QPushButton* BtOk;
    QPushButton* BtCancel;
    QPushButton* BtAll;
    QPushButton* BtClear;
    QPushButton* BtHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillWindowList();
    bool filling_ = false;
};

// WinSelectForOutput: collects the windows of the kinds in the mask and, with more than
// one, lets the operator choose among them; cancelling empties SelectedWindows.
void WinSelectForOutput(int16_t kindMask, int16_t mode, bool activeFirst);
