#include "shell/shell_hooks.h"

#include "shell/dialog_stack.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> gMainWindow;
void (*gMenuRefresh)() = nullptr;
void (*gTipHide)() = nullptr;
void (*gWhatsThis)() = nullptr;
void (*gHelpShow)(QWidget*, int) = nullptr;
QString gMessageTitle = QStringLiteral("Lumivo");
}  // namespace

void ShellSetMainWindow(QWidget* mainWindow) { gMainWindow = mainWindow; }
QWidget* ShellMainWindow() { return gMainWindow.data(); }

void ShellSetMenuRefresh(void (*fn)()) { gMenuRefresh = fn; }
void ShellMenuRefresh() {
    if (gMenuRefresh) gMenuRefresh();
}

void ShellSetTipHide(void (*fn)()) { gTipHide = fn; }
void ShellTipHide() {
    if (gTipHide) gTipHide();
}

void ShellSetWhatsThis(void (*fn)()) { gWhatsThis = fn; }
void ShellWhatsThis() {
    if (gWhatsThis) gWhatsThis();
}

void ShellSetHelpShow(void (*fn)(QWidget*, int)) { gHelpShow = fn; }
void ShellHelpShow(QWidget* owner, int id) {
    if (gHelpShow) gHelpShow(owner, id);
}

bool ShellHelpForFocus(QWidget* window) {
    if (!window) return false;
    QWidget* w = window->focusWidget() ? window->focusWidget() : window;
    for (; w; w = w == window ? nullptr : w->parentWidget()) {
        int id = w->property("helpContextId").toInt();
        if (id == 0) id = w->property("helpId").toInt();
        if (id != 0) {
            ShellHelpShow(window, id);
            return true;
        }
    }
    return false;
}

void ShellSetMessageTitle(const QString& title) { gMessageTitle = title; }
QString ShellMessageTitle() { return gMessageTitle; }

bool ShellIsAppActive() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    if (gMainWindow && active == gMainWindow) return true;
    return DlgIsActiveWindow();
}
