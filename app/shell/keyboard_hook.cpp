#include "shell/keyboard_hook.h"

#include "shell/dialog_stack.h"
#include "shell/menu_help_ids.h"
#include "shell/shell_hooks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {
QPointer<KeyboardHook> gHook;

// The last press serial handed out before a message box opened, kept on the box.
constexpr const char* kPressesBeforeProperty = "lumivoPressesBefore";

bool isMessageBox(const QWidget* w) {
    return w->property("lumivoMessageBox").toBool() || qobject_cast<const QMessageBox*>(w);
}

// A key by its place on the keyboard where the window system names it: its meaning can
// change while it is held (Shift pressed meanwhile), its place cannot.
quint32 keyId(const QKeyEvent* key) {
    return key->nativeScanCode() != 0 ? (0x80000000u | key->nativeScanCode()) : quint32(key->key()) & 0x7fffffffu;
}

// An open popup (combo list, menu, completer) or an inline editor of a list takes Esc
// itself: it closes or cancels that, never the dialog around it.
bool escapeTakenByFocus() {
    if (QApplication::activePopupWidget()) return true;
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* p = focus ? focus->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* view = qobject_cast<const QAbstractItemView*>(p->parentWidget()); view && view->viewport() == p)
            return true;
    return false;
}

// The top-level widget a key event is offered to: first its window, then the widget.
QWidget* windowOf(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (auto* window = qobject_cast<QWindow*>(receiver); window && window->handle())
        if (QWidget* w = QWidget::find(window->winId())) return w->window();
    return nullptr;
}
}  // namespace

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && isMessageBox(w)) w->setProperty(kPressesBeforeProperty, pressSerial_);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event not taken by a child is offered to its parents: act on it once.
    if (event == lastEvent_ && type == lastType_ && key->timestamp() == lastTimestamp_ && key->key() == lastKey_)
        return lastResult_;
    const bool result = act(key, windowOf(watched));
    // Set after acting: a dialog that the key opened or closed ran events of its own meanwhile.
    lastEvent_ = event;
    lastType_ = type;
    lastTimestamp_ = key->timestamp();
    lastKey_ = key->key();
    lastResult_ = result;
    return result;
}

bool KeyboardHook::isRepeat(const QKeyEvent* key) const {
    if (key->isAutoRepeat()) return true;
    // An X server repeats a held key as a release and a new press of the same moment; a
    // user's release and press are never that close. Events made up by the program itself
    // carry no scan code and no such timing.
    const auto known = keys_.constFind(keyId(key));
    return key->nativeScanCode() != 0 && key->timestamp() != 0 && known != keys_.cend() &&
           known->releasedAt == key->timestamp();
}

quint64 KeyboardHook::pressOf(QKeyEvent* key) {
    KeyState& state = keys_[keyId(key)];
    if (key->type() == QEvent::KeyRelease) state.releasedAt = key->timestamp();
    else if (key->type() == QEvent::KeyPress && !isRepeat(key)) state.pressSerial = ++pressSerial_;
    return state.pressSerial;
}

bool KeyboardHook::heldIntoBox(quint64 press) const {
    const QWidget* box = QApplication::activeModalWidget();
    if (!box) return false;
    const QVariant before = box->property(kPressesBeforeProperty);
    return before.isValid() && press <= before.toULongLong();
}

bool KeyboardHook::act(QKeyEvent* key, QWidget* keyWindow) {
    const QEvent::Type type = key->type();
    if (type == QEvent::ShortcutOverride) {
        // An open drop-down list folds itself up on the override already, before the press
        // comes: whether a popup or an inline editor took Esc is known only now.
        if (key->key() == Qt::Key_Escape) {
            escapeTaken_ = escapeTakenByFocus();
            escapeTakenAt_ = key->timestamp();
        }
        // Taken here so that no shortcut of the box acts on the held key either.
        const auto known = keys_.constFind(keyId(key));
        const quint64 press = isRepeat(key) && known != keys_.cend() ? known->pressSerial : pressSerial_ + 1;
        if (!heldIntoBox(press)) return false;
        key->accept();
        return true;
    }
    const bool repeat = isRepeat(key);
    const quint64 press = pressOf(key);
    if (type == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) shiftDown_ = false;
        return heldIntoBox(press);
    }
    // A key held since before the open box answers nothing in it.
    if (heldIntoBox(press)) return true;
    if (key->key() == Qt::Key_Shift) {
        shiftDown_ = true;
        return false;
    }
    if (repeat) return false;
    if (key->key() == Qt::Key_Escape) {
        const bool taken = escapeTaken_ && escapeTakenAt_ == key->timestamp();
        escapeTaken_ = false;
        if (taken || escapeTakenByFocus()) return false;
        // One press ends at most one dialog; once it is closed the key has done its work.
        return DlgCancelActive(keyWindow);
    }
    if (key->key() == Qt::Key_F1) {
        if (shiftDown_ || (key->modifiers() & Qt::ShiftModifier)) {
            ShellWhatsThis();
            return true;
        }
        // A menu of the main window is open: its highlighted item's topic, or the menu's own
        // when no item is highlighted.
        int16_t top = -1, item = -1;
        if (MnFindHighlighted(top, item) != 0) {
            if (const int32_t helpId = MnItemHelpId(top, item); helpId != 0) ShellHelpShow(nullptr, helpId);
            return true;
        }
    }
    return false;
}

void PrjHookKeyboard() {
    if (gHook) return;
    gHook = new KeyboardHook(qApp);
    qApp->installEventFilter(gHook);
}

void PrjUnhookKeyboard() {
    if (!gHook) return;
    qApp->removeEventFilter(gHook);
    delete gHook.data();
}

bool PrjKeyboardHooked() { return !gHook.isNull(); }
