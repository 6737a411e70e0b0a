#pragma once
// The program's help: contents, index, search, the maker's web page and About from the
// Help menu, and context help by id for Help buttons and F1 on a menu item.
#include <QString>

class QWidget;

// The maker's support page that Help > Support opens in the default browser.
inline constexpr const char* kSupportAddress = "https://tarvenix.example/support";
inline constexpr const char* kHelpFileName = "LUMIVO.chm";

// Opens the topic of a context id; "Help ID %s not found." when the help has none,
// unless a message box is already open.
void HelpShowContext(QWidget* owner, int contextId);
// Help menu commands by the help ids of their items (hlp::MenuHelpAbout, MenuHelpContents,
// MenuHelpIndex, MenuHelpSearch, MenuHelpSupport).
void HelpMenu(int command);
