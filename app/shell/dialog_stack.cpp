#include "shell/dialog_stack.h"

#include "shell/accessible_tree.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "shell/utilities.h"
#include "text_ids.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <array>

int16_t DialogCount = 0;
int16_t DialogResult = 0;

namespace {

// One place above the four dialogs is kept for the message box, so that any dialog of
// the deepest chain can still report, and a refusal never needs a place it cannot get.
constexpr int kStackPlaces = kDialogStackSize + 1;
std::array<QPointer<QDialog>, kStackPlaces + 1> gStack;  // 1-based

constexpr const char* kUnloadedProperty = "lumivoDlgUnloaded";
constexpr const char* kMessageBoxProperty = "lumivoMessageBox";

bool isMessageBox(QDialog* form) { return form->property(kMessageBoxProperty).toBool(); }

// A test's scripted hand reaches the dialog once it shows. A timer, not a posted call: it must
// also fire in loops nested inside a posted call; and one that fires while the showing itself
// pumps events (a large table laid out) waits for the next turn.
void respondOnceShown(QPointer<QDialog> guard) {
    QTimer::singleShot(1, guard.data(), [guard] {
        if (!guard || guard->property(kUnloadedProperty).toBool()) return;
        if (!guard->isVisible()) respondOnceShown(guard);
        else seam::dialogShown(guard.data());
    });
}

int indexOf(QDialog* form) {
    for (int i = 1; i <= DialogCount; ++i)
        if (gStack[i] == form) return i;
    return 0;
}

// The form's Unload: runs once per show, at the moment it closes, as the form event did.
void unloadForm(QDialog* form) {
    if (!form || form->property(kUnloadedProperty).toBool()) return;
    form->setProperty(kUnloadedProperty, true);
    if (auto* sd = qobject_cast<StackedDialog*>(form)) sd->dlgUnload();
    const int i = indexOf(form);
    if (i > 0 && i != DialogCount) {
        // Closed out of order: move it to the top, keeping the others in their order.
        for (int k = i; k < DialogCount; ++k) gStack[k] = gStack[k + 1];
        gStack[DialogCount] = form;
    }
    if (i > 0) DlgPop();
}

bool queryUnload(QDialog* form) {
    auto* sd = qobject_cast<StackedDialog*>(form);
    return !sd || sd->dlgQueryUnload();
}

}  // namespace

StackedDialog::StackedDialog(QWidget* parent) : QDialog(parent) { AccInstallShownOnly(); }

void StackedDialog::reject() {
    if (!dlgQueryUnload()) return;
    QDialog::reject();
    unloadForm(this);
}

bool StackedDialog::event(QEvent* event) {
    // What's This mode: the topic of the control clicked, else of the dialog.
    if (ShellWhatsThisEvent(this, event)) return true;
    return QDialog::event(event);
}

void StackedDialog::closeEvent(QCloseEvent* event) {
    // Close box and Alt+F4: the dialog's own Cancel code does not run.
    if (!dlgQueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
    unloadForm(this);
}

void StackedDialog::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the application's keyboard hook (DlgCancelActive).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    // F1 that the focused control left alone: its topic, or the dialog's.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        ShellHelpForFocus(this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DlgPush(QDialog* form, bool noClose) {
    if (!form) return false;
    if (indexOf(form) > 0) return true;
    const int limit = isMessageBox(form) ? kStackPlaces : kDialogStackSize;
    if (DialogCount >= limit) return false;
    ++DialogCount;
    gStack[DialogCount] = form;
    FrmTrimSystemMenu(form, noClose);
    // A dialog sized by its layout gets that size only when first shown: take it now, or
    // it is centred by the size it had before.
    if (!form->testAttribute(Qt::WA_Resized)) {
        form->adjustSize();
        form->setAttribute(Qt::WA_Resized, false);  // as the show itself leaves it
    }
    FrmCenter(form);
    ShellMenuRefresh();
    return true;
}

void DlgPop() {
    StatusClearMessage();
    if (DialogCount > 0) {
        gStack[DialogCount] = nullptr;
        --DialogCount;
    }
    ShellMenuRefresh();
}

void DlgReset() {
    for (auto& p : gStack) p = nullptr;
    DialogCount = 0;
}

QDialog* DlgAt(int index) {
    if (index < 1 || index > DialogCount) return nullptr;
    return gStack[index].data();
}

QDialog* DlgTop() { return DlgAt(DialogCount); }

int16_t DlgShowModal(QDialog* form) {
    if (!form) return 3;
    const bool messageBox = isMessageBox(form);

    const bool savedBusy = Busy;
    const QString savedText = StatusPanelText(1);
    Busy = false;
    StatusReady();
    const int16_t savedResult = DialogResult;
    DialogResult = 1;

    if (DialogCount == 0) ShellTipHide();
    QWidget* main = ShellMainWindow();
    bool mainHidden = false;
    if (DialogCount == 0 && main && main->isMinimized()) {
        main->hide();
        mainHidden = true;
    }

    bool loaded = false;
    form->setProperty(kUnloadedProperty, false);
    try {
        const int limit = messageBox ? kStackPlaces : kDialogStackSize;
        if (DialogCount < limit) {
            if (auto* sd = qobject_cast<StackedDialog*>(form)) sd->dlgLoad();
            auto* sd = qobject_cast<StackedDialog*>(form);
            loaded = DlgPush(form, sd && sd->noClose);
        }
    } catch (...) {
        loaded = false;
    }
    if (!loaded) {
        form->setProperty(kUnloadedProperty, true);
        if (mainHidden && DialogCount == 0) main->show();
        DialogResult = savedResult;
        // The message box reports nothing about itself: a refusal must not recurse.
        if (!messageBox) MsgShow(txt::MsgCouldNotOpenWindow);
        return 3;
    }

    if (seam::active()) respondOnceShown(QPointer<QDialog>(form));
    form->setWindowModality(Qt::ApplicationModal);
    form->exec();
    unloadForm(form);

    if (mainHidden && DialogCount == 0 && main) main->show();
    const int16_t result = DialogResult;
    DialogResult = savedResult;
    Busy = savedBusy;
    if (Busy) StatusShowBusy(savedText);
    else StatusShowIdle(savedText);
    return result;
}

int16_t DlgShow(QDialog* form) { return DlgShowModal(form); }

bool DlgUnload(QDialog* form, int16_t result) {
    if (!form) return false;
    if (!queryUnload(form)) return false;
    DialogResult = result;
    form->QDialog::done(result);  // not the form's own reject(): its Cancel code stays out
    unloadForm(form);
    return true;
}

bool DlgIsActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    for (int i = DialogCount; i >= 1; --i)
        if (gStack[i] == active) return true;
    return false;
}

bool DlgAnyOpen() { return DialogCount >= 1; }

bool DlgCancelActive(QWidget* keyWindow) {
    if (DialogCount < 1) return false;
    // The key's own window, not the one Qt counts as active: on an X server without a window
    // manager the two part (no window active once a dialog above closed, or the window that
    // was active before a dialog opened) while the keys still come to the dialog.
    QWidget* target = keyWindow ? keyWindow : QApplication::activeWindow();
    if (!target) return false;
    for (int i = 1; i <= DialogCount; ++i) {
        if (gStack[i] == target) return DlgUnload(gStack[i].data(), 1);
    }
    return false;
}

bool PrjIsIdle() { return DialogCount == 0 && ReadyFlag; }
