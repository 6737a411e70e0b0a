#pragma once
// The main window's command surfaces as tables: menu bar, popups and toolbar buttons with
// their text ids, help ids, shortcuts and pictures; the refresh rules that enable, relabel
// and check them from three facts (idle, connected, active screen window); and the toolbar
// geometry in twips.
#include "shell/twips.h"
#include "shell/window_facts.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

struct MenuItemDef {
    const char* name;      // control name, e.g. "MnFileOpen"; nullptr for a separator
    int textId;            // caption text id
    int helpId;            // help context id
    const char* shortcut;  // portable key sequence text, or nullptr
    int picture;           // toolbar picture index beside the item, -1 for none
};

struct TopMenuDef {
    const char* name;
    int textId;
    int helpId;
    std::span<const MenuItemDef> items;
};

struct ToolButtonDef {
    int tipId;       // tooltip title (the connected variant for button 0 is txt::ToolDisconnectTip)
    int statusId;    // status help
    int helpId;
};

inline constexpr int kToolCount = 21;

std::span<const TopMenuDef> MnMainMenu();
// The popups in their order: ClMn, ScMn, SbMn, TbMn.
std::span<const TopMenuDef> MnPopups();
const ToolButtonDef& MnToolDef(int index);
bool MnToolIndexValid(int index);

// Toolbar geometry in twips (15 twips to a pixel).
struct ToolRect {
    int left, top, width, height;
    bool onToolbar;
};
std::array<ToolRect, kToolCount> MnToolbarLayout();
// Twips to pixels, rounded.
inline constexpr int MnPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The facts one refresh reads.
struct MenuFacts {
    bool startupDone = false;
    bool idle = false;             // PrjIsIdle
    bool linkConnected = false;    // scpiGetConnected == 0
    int activeWindow = 0;          // WinActiveIndex
    WindowFacts windows;           // of the active window
};

// What a refresh sets; items not listed keep their state.
struct MenuRefresh {
    bool skipped = false;  // not idle and the menus were already disabled
    std::vector<std::pair<QString, bool>> enabled;
    std::optional<bool> connectCaptionConnected;  // Connect item caption/help follow this
    std::array<bool, kToolCount> tools{};
    bool connectIconVisible = false;  // ImConnect shown, ImNoConnect hidden
    bool closeBoxesEnabled = false;   // system-menu Close of every screen window
};

// menusDisabled is the module's MenusDisabled flag, updated as the refresh says.
MenuRefresh MnComputeRefresh(const MenuFacts& facts, bool& menusDisabled);

// The first "&&" becomes "&" (window titles).
QString MnUndoubleAmp(const QString& text);
// A menu caption of our text: "&" marks the mnemonic as in the string table.
QString MnCaption(int textId);
