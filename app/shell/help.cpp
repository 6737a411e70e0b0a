#include "shell/help.h"

#include "shell/about_box.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "help_ids.h"
#include "text_ids.h"

#include <help/help.h>
#include <desktop/shell.h>

#include <QUrl>

void HelpShowContext(QWidget* owner, int contextId) {
    // F1 on a menu item names no window: the main window asked.
    if (help::showContext(contextId, owner ? owner : ShellMainWindow())) return;
    // A help request from inside a message box never stacks a second box.
    if (MessageBoxState.Showing == 0) MsgShow1(txt::MsgHelpIdNotFound, QString::number(contextId));
}

void HelpMenu(int command) {
    switch (command) {
    case hlp::MenuHelpAbout:
        AboutShow();
        break;
    case hlp::MenuHelpContents:
        help::showContents(ShellMainWindow());
        break;
    case hlp::MenuHelpIndex:
        help::showIndex(ShellMainWindow());
        break;
    case hlp::MenuHelpSearch:
        help::showSearch("help-1", ShellMainWindow());
        break;
    case hlp::MenuHelpSupport:
        desktop::openUrl(QUrl(kSupportAddress));
        break;
    default:
        break;
    }
}
