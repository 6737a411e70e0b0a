#pragma once
// FmMessage: the program's own message box. Shown only by the message service
// (MsgBoxRun), which fills MessageBoxState; the box lays itself out in pixels by its
// text and button set, writes the answer back and refuses to close without a button
// unless it is an OK box; Esc answers Cancel in a box that has one. Its help context
// (property "helpContextId") is the string id.
#include "shell/dialog_stack.h"
#include "shell/test_seam.h"

class QKeyEvent;
class QLabel;
class QPushButton;

class FmMessage : public StackedDialog {
    Q_OBJECT
public:
    explicit FmMessage(QWidget* parent = nullptr);

    void dlgLoad() override;
    bool dlgQueryUnload() override { return closeAllowed_; }
    void dlgUnload() override;

    int16_t answer() const { return answer_; }
    // Presses a button (or sends a key) as a user would; used by the test seam.
    void press(seam::Press what);

    QLabel* LbMsg;
    QLabel* ImQuest;
    QLabel* ImExcl;
    QPushButton* BtOk;
    QPushButton* BtYes;
    QPushButton* BtNo;
    QPushButton* BtYesAll;
    QPushButton* BtNoAll;
    QPushButton* BtCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void msgSetCaptions();
    void msgSetHelp();
    void msgSetup();
    void msgLayout();
    void answerWith(int16_t answer);
    bool pressAccessKey(const QKeyEvent* key);
    QPushButton* defaultButton() const;

    bool closeAllowed_ = false;
    int buttonSet_ = 0;
    int16_t style_ = 0;
    int16_t answer_ = 0;
};
