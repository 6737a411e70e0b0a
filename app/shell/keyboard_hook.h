#pragma once
// Application-wide keyboard hook, installed once at start-up with PrjHookKeyboard() and
// removed at the end with PrjUnhookKeyboard(). Esc (first key-down only) ends the stacked
// dialog the key came to, whichever window Qt counts as active, with result 1 without running
// its Cancel code;
// Shift+F1 starts What's This mode (ShellWhatsThis); F1 over an open menu of the main
// window shows the topic of the highlighted item, or of the menu itself when no item is
// highlighted (MnFindHighlighted / MnItemHelpId, via ShellHelpShow) and is swallowed; any
// other F1 goes on to the focused control.
//
// A key held down repeats: the hook tells a repeat from a new press itself, as the window
// system does not always mark it (an X server's repeat comes as a release and a press of the
// same moment). A message box takes no key whose press began before the box opened, repeats
// and release included, so a key held since then answers nothing in it.
#include <QHash>
#include <QObject>

class QKeyEvent;
class QWidget;

class KeyboardHook : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool shiftDown() const { return shiftDown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The press a key event belongs to: a new press gets the next serial, a repeat and a
    // release keep the serial of the press they follow (0: a press the hook never saw).
    struct KeyState {
        quint64 pressSerial = 0;
        quint64 releasedAt = 0;  // timestamp of the key's last release
    };
    bool isRepeat(const QKeyEvent* key) const;
    quint64 pressOf(QKeyEvent* key);
    bool heldIntoBox(quint64 press) const;
    bool act(QKeyEvent* key, QWidget* keyWindow);

    bool shiftDown_ = false;
    // The Esc whose shortcut override found a popup or an inline editor to take it.
    bool escapeTaken_ = false;
    quint64 escapeTakenAt_ = 0;
    const QEvent* lastEvent_ = nullptr;
    int lastType_ = 0;
    quint64 lastTimestamp_ = 0;
    int lastKey_ = 0;
    bool lastResult_ = false;
    QHash<quint32, KeyState> keys_;
    quint64 pressSerial_ = 0;
};

void PrjHookKeyboard();
void PrjUnhookKeyboard();
bool PrjKeyboardHooked();
