#include "shell/keyboard_hook.h"

#include "shell/dialog_stack.h"
#include "shell/menu_help_ids.h"
#include "shell/shell_hooks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
QPointer<KeyboardHook> gHook;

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
}  // namespace

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event not taken by a child is offered to its parents: act on it once.
    if (event == lastEvent_ && key->timestamp() == lastTimestamp_ && key->key() == lastKey_) return lastResult_;
    lastEvent_ = event;
    lastTimestamp_ = key->timestamp();
    lastKey_ = key->key();
    lastResult_ = false;

    if (type == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) shiftDown_ = false;
        return false;
    }
    if (key->key() == Qt::Key_Shift) {
        shiftDown_ = true;
        return false;
    }
    if (key->isAutoRepeat()) return false;
    if (key->key() == Qt::Key_Escape) {
        if (escapeTakenByFocus()) return false;
        // One press ends at most one dialog; once it is closed the key has done its work.
        lastResult_ = DlgCancelActive();
        return lastResult_;
    }
    if (key->key() == Qt::Key_F1) {
        if (shiftDown_ || (key->modifiers() & Qt::ShiftModifier)) {
            ShellWhatsThis();
            lastResult_ = true;
            return true;
        }
        // A menu of the main window is open: its highlighted item's topic, or the menu's own
        // when no item is highlighted.
        int16_t top = -1, item = -1;
        if (MnFindHighlighted(top, item) != 0) {
            if (const int32_t helpId = MnItemHelpId(top, item); helpId != 0) ShellHelpShow(nullptr, helpId);
            lastResult_ = true;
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
