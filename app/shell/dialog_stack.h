#pragma once
// Dialog stack: every working window other than the screen windows is a modal dialog
// shown with DlgShow(form) (same as DlgShowModal), which pushes it, runs it, pops it and
// returns DialogResult: what the dialog's buttons passed to DlgUnload(this, result), or 1
// when it closed otherwise (close box, Esc through the keyboard hook). 3 means the dialog
// could not be shown: its dlgLoad() threw, or four dialogs were already open (the message
// box alone may take a fifth place above them). Derive dialogs from StackedDialog to get
// Load/Unload/QueryUnload hooks; plain QDialogs work too. Buttons close a dialog with
// DlgUnload, never with accept()/reject(), so the result is always DialogResult.
// PrjIsIdle() (no dialog open and no action running) guards closing and menus.
#include <QDialog>

#include <cstdint>

class QCloseEvent;
class QKeyEvent;

inline constexpr int kDialogStackSize = 4;

extern int16_t DialogCount;   // dialogs on the stack (a message box may make it 5)
extern int16_t DialogResult;  // result of the dialog that closed last

// A dialog with the form events of the program's design: Load before it shows (throw to
// refuse the show), QueryUnload for every close request, Unload after it has closed.
class StackedDialog : public QDialog {
    Q_OBJECT
public:
    explicit StackedDialog(QWidget* parent = nullptr);
    virtual void dlgLoad() {}
    virtual bool dlgQueryUnload() { return true; }
    virtual void dlgUnload() {}
    // Set before showing: the close box is removed (FrmTrimSystemMenu with the flag).
    bool noClose = false;

public Q_SLOTS:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Stack primitives; DlgShowModal calls them, dialogs need not.
bool DlgPush(QDialog* form, bool noClose);
void DlgPop();
void DlgReset();
QDialog* DlgAt(int index);  // 1 = first opened .. DialogCount = top
QDialog* DlgTop();

int16_t DlgShowModal(QDialog* form);
int16_t DlgShow(QDialog* form);
// DialogResult := result and the form closes; false when the form refused (QueryUnload).
bool DlgUnload(QDialog* form, int16_t result);
bool DlgIsActiveWindow();
bool DlgAnyOpen();
// Esc: the stacked dialog the key came to (keyWindow; without one, the active window) ends
// with result 1; true when one closed.
bool DlgCancelActive(QWidget* keyWindow = nullptr);
bool PrjIsIdle();
