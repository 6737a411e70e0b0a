#pragma once
// The menu module at run time: builds captions and help ids from the tables, refreshes
// every command surface from the polled facts, dispatches toolbar commands and shows the
// popup menus.
#include "shell/menus.h"

#include <QPoint>

#include <functional>
#include <string_view>

class MainWindowSurfaces;
class QMenu;

// ToolbarVisible, StatusBarVisible and AutoTileOn live with the settings file.
extern bool MenusDisabled;
extern int ConnectIconButton;  // mouse button last pressed on a connection image (1 left)

// The facts of one refresh, polled from the link and the screen-window table. Tests replace
// the source; unset, the live one runs.
void MnSetFactsSource(std::function<MenuFacts()> source);
MenuFacts MnGatherFacts();

void MnInit();
void MnSetHelpIds();
void MnSetCaptions();
void MnRefresh();
void MnEnableTool(int index, bool enabled);
void MnUpdateDescr();
void MnApplyToolbar();
void MnApplyStatusBar();
void MnToggleToolbar();
void MnToggleStatusBar();
void MnCheckAutotile();
void MnToolCommand(int index);
void MnToolStatusHelp(int index);
void MnStatusPanelHelp(int x);
void MnConnectIconClick();
void MnWhatsThis();
void MnPopupClient(const QPoint& at);
void MnPopupScreen(int window);
void MnPopupStatusBar(const QPoint& at);
void MnPopupToolbar(const QPoint& at);
void MnKeyCopy(int key, int shift);
bool MnMenuOpen();
bool MnToolHitTest(int index, const QPoint& screenPoint);
void MnSizeToolbar();
void MnPlaceConnectIcons(MainWindowSurfaces* w, int gap);
void MnListScreenWindows(QMenu* windowMenu);
// Runs the screen windows' command of a menu item (WindowEntries::commands); false when
// they have none of that name.
bool MnRunWindowCommand(std::string_view item);
// Connects every menu item to its action through on(name, action).
void MnWireCommands(const std::function<void(const char*, std::function<void()>)>& on);
