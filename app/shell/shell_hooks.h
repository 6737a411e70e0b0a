#pragma once
// The shell's services that reach the main window, help and tooltips through the
// registration point (entry_points.h). Until those are registered a service does nothing
// (or answers as noted), so every service also runs without a main window (tests).
#include <QString>

class QEvent;
class QWidget;

QWidget* ShellMainWindow();
// The window a new dialog belongs to: the modal dialog whose command opens it, else the main
// window. Never the active window as such: that may be the help viewer, which makes itself
// the transient of the modal dialog, and a dialog owned by it would close a cycle.
QWidget* ShellOwnerWindow();

// MnRefresh: recompute menus and toolbar (called when dialogs or actions open and close).
void ShellMenuRefresh();

// Unloads the tooltip window FmTip when it is visible.
void ShellTipHide();

// MnWhatsThis: the What's This help mode (Shift+F1).
void ShellWhatsThis();

// HelpShowContext(owner, id): the help topic of a context id.
void ShellHelpShow(QWidget* owner, int id);
// F1 that no control took: the topic of the focused control, else of the nearest parent
// up to window that has one ("helpContextId", or "helpId"); false when none has.
bool ShellHelpForFocus(QWidget* window);
// What's This mode: a click at a point of window (window coordinates) shows the topic of
// the control there ("whatsThisHelpId", "helpContextId" or "helpId", nearest first), else
// of window itself; query only tells whether there is one. Handles QEvent::WhatsThis and
// QEvent::QueryWhatsThis; false for any other event.
bool ShellWhatsThisEvent(QWidget* window, QEvent* event);

// Title of the program's own message boxes (AppInfo.WindowTitle): the product name
// until the library check has passed, then hlp::WindowTitleText (empty with the shipped table).
void ShellSetMessageTitle(const QString& title);
QString ShellMessageTitle();

// WinIsAppActive: the main window or a stacked dialog is the active window.
bool ShellIsAppActive();
