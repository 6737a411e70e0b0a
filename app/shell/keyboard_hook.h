#pragma once
// Application-wide keyboard hook, installed once at start-up with PrjHookKeyboard() and
// removed at the end with PrjUnhookKeyboard(). Esc (first key-down only) ends the stacked
// dialog that is the active window with result 1 without running its Cancel code;
// Shift+F1 starts What's This mode (ShellWhatsThis); F1 over an open menu of the main
// window shows the topic of the highlighted item, or of the menu itself when no item is
// highlighted (MnFindHighlighted / MnItemHelpId, via ShellHelpShow) and is swallowed; any
// other F1 goes on to the focused control.
#include <QObject>

class KeyboardHook : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool shiftDown() const { return shiftDown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shiftDown_ = false;
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
    int lastKey_ = 0;
    bool lastResult_ = false;
};

void PrjHookKeyboard();
void PrjUnhookKeyboard();
bool PrjKeyboardHooked();
