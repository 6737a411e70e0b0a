#include "shell/help.h"

#include "shell/about_box.h"
#include "shell/message_service.h"
#include "text_ids.h"

#include <help/help.h>
#include <desktop/shell.h>

#include <QUrl>

void HelpShowContext(QWidget* /*owner*/, int contextId) {
    if (help::showContext(contextId)) return;
    // A help request from inside a message box never stacks a second box.
    if (MessageBoxState.Showing == 0) MsgShow1(txt::MsgHelpIdNotFound, QString::number(contextId));
}

void HelpMenu(int command) {
    switch (command) {
    case 11901:
        AboutShow();
        break;
    case 11971:
        help::showContents();
        break;
    case 11973:
        help::showIndex();
        break;
    case 11975:
        help::showSearch("help-1");
        break;
    case 11979:
        desktop::openUrl(QUrl(kSupportAddress));
        break;
    default:
        break;
    }
}
