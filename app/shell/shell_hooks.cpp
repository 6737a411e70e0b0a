/*
 * Forwards the shell's services to the main-window and help sides taken from the registration
 * point, and finds help ids by walking from a widget up through its parents to a given window.
 * Each widget is tried for integer properties in a fixed order, and the first nonzero id wins.
 * Both F1 and What's This use that walk. The message title lives in a file-local string that
 * starts as the product name.
 */
#include "shell/shell_hooks.h"

#include "shell/dialog_stack.h"
#include "shell/entry_points.h"

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

namespace {
QString gMessageTitle = QStringLiteral("Lumivo");
}  // namespace

QWidget* ShellMainWindow() { return MainWindowSide().window(); }
QWidget* ShellOwnerWindow() {
    // A dialog opened from a modal dialog's command belongs to that dialog; only with no modal
    // dialog is the main window the owner.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return ShellMainWindow();
}
void ShellMenuRefresh() { MainWindowSide().refreshMenus(); }
void ShellTipHide() { HelpSide().hideTip(); }
void ShellWhatsThis() { HelpSide().whatsThis(); }
void ShellHelpShow(QWidget* owner, int id) { HelpSide().showHelp(owner, id); }

namespace {
// The nearest help id from w up to window; the What's This id first when asked for.
int helpIdFrom(QWidget* w, QWidget* window, bool whatsThis) {
    // The walk ends after window itself is tried, because w turns null once it equals window. If
    // the start widget is not inside window, the walk climbs to its top-level parent.
    for (; w; w = w == window ? nullptr : w->parentWidget()) {
        // A missing property converts to 0, which here means "no id", so the next property is
        // tried.
        int id = whatsThis ? w->property("whatsThisHelpId").toInt() : 0;
        if (id == 0) id = w->property("helpContextId").toInt();
        if (id == 0) id = w->property("helpId").toInt();
        if (id != 0) return id;
    }
    return 0;
}
}  // namespace

bool ShellHelpForFocus(QWidget* window) {
    if (!window) return false;
    const int id = helpIdFrom(window->focusWidget() ? window->focusWidget() : window, window, false);
    if (id != 0) ShellHelpShow(window, id);
    return id != 0;
}

bool ShellWhatsThisEvent(QWidget* window, QEvent* event) {
    // Any other event is left untouched and reported as not handled.
    if (!window || (event->type() != QEvent::WhatsThis && event->type() != QEvent::QueryWhatsThis)) return false;
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    // childAt gives null where no child covers the point, and window's own ids are then used.
    QWidget* hit = window->childAt(at);
    const int id = helpIdFrom(hit ? hit : window, window, true);
    if (id == 0) {
        event->ignore();
        return false;
    }
    // QueryWhatsThis is only accepted, which tells Qt a topic exists; only WhatsThis shows it.
    if (event->type() == QEvent::WhatsThis) ShellHelpShow(window, id);
    event->accept();
    return true;
}

void ShellSetMessageTitle(const QString& title) { gMessageTitle = title; }
QString ShellMessageTitle() { return gMessageTitle; }

bool ShellIsAppActive() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    // Checked before the dialog stack, so the main window counts as active on its own.
    if (QWidget* main = ShellMainWindow(); main && active == main) return true;
    return DlgIsActiveWindow();
}
