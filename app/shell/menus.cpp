/*
 * Builds the menu bar, the four popups and the toolbar button table once, from fixed item arrays
 * plus one row per list kind, and hands them out as spans; it also lays out the toolbar in twips
 * and works out a refresh's enable states from one MenuFacts snapshot. The kind-dependent parts
 * are assembled on the first call to any accessor through one function-local static, so every
 * accessor reads the same KindMenus. MnComputeRefresh touches no state except the menusDisabled
 * flag it reads and writes back.
 */
#include "shell/menus.h"

#include "shell/list_kinds.h"
#include "shell/text_service.h"

#include "help_ids.h"
#include "text_ids.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// A null name marks a separator; its picture of -1 keeps it off the toolbar.
constexpr MenuItemDef kSep{nullptr, 0, 0, nullptr, -1};

// Picture numbers match the kOwnTools positions: 1 open, 2 save, 3 print, 4 preview, 5 copy
// graphics.
constexpr MenuItemDef kFile[] = {
    {"MnFileOpen", txt::MenuFileOpen, hlp::MenuFileOpen, "Ctrl+O", 1},
    {"MnFileClose", txt::MenuFileClose, hlp::MenuFileClose, nullptr, -1},
    {"MnFileSaveAs", txt::MenuFileSaveAs, hlp::MenuFileSaveAs, "Ctrl+S", 2},
    kSep,
    {"MnFilePrConvert", txt::MenuFilePrConvert, hlp::MenuFilePrConvert, nullptr, -1},
    kSep,
    {"MnFilePageSetup", txt::MenuFilePageSetup, hlp::MenuFilePageSetup, nullptr, -1},
    {"MnFilePrintSetup", txt::MenuFilePrintSetup, hlp::MenuFilePrintSetup, nullptr, -1},
    {"MnFilePrintPreview", txt::MenuFilePrintPreview, hlp::MenuFilePrintPreview, nullptr, 4},
    {"MnFilePrint", txt::MenuFilePrint, hlp::MenuFilePrint, "Ctrl+P", 3},
    kSep,
    {"MnFileExit", txt::MenuFileExit, hlp::MenuFileExit, nullptr, -1},
};
constexpr MenuItemDef kEdit[] = {{"MnEditCopyGraph", txt::MenuEditCopyGraph, hlp::MenuEditCopyGraph, "Ctrl+G", 5}};
constexpr MenuItemDef kView[] = {
    {"MnViewDescription", txt::MenuViewDescription, hlp::MenuViewDescription, "Ctrl+D", -1},
    kSep,
    {"MnViewToolbar", txt::MenuViewToolbar, hlp::MenuViewToolbar, nullptr, -1},
    {"MnViewStatusBar", txt::MenuViewStatusBar, hlp::MenuViewStatusBar, nullptr, -1},
};
constexpr MenuItemDef kOptions[] = {
    {"MnOptionsDescr", txt::MenuOptionsDescr, hlp::MenuOptionsDescr, nullptr, -1},
    {"MnOptionsColor", txt::MenuOptionsColor, hlp::MenuOptionsColor, nullptr, -1},
};
constexpr MenuItemDef kWindow[] = {
    {"MnWindowCascade", txt::MenuWindowCascade, hlp::MenuWindowCascade, "Shift+F5", -1},
    {"MnWindowTileHoriz", txt::MenuWindowTileHoriz, hlp::MenuWindowTileHoriz, "Shift+F4", -1},
    {"MnWindowTileVert", txt::MenuWindowTileVert, hlp::MenuWindowTileVert, "Shift+F6", -1},
    {"MnWindowAutotile", txt::MenuWindowAutotile, hlp::MenuWindowAutotile, nullptr, -1},
    {"MnWindowArrangeIcons", txt::MenuWindowArrangeIcons, hlp::MenuWindowArrangeIcons, nullptr, -1},
    kSep,
    {"MnWindowDefSize", txt::MenuWindowDefSize, hlp::MenuWindowDefSize, nullptr, -1},
    kSep,
    {"MnWindowClose", txt::MenuWindowClose, hlp::MenuWindowClose, "Ctrl+F4", -1},
    {"MnWindowCloseAll", txt::MenuWindowCloseAll, hlp::MenuWindowCloseAll, nullptr, -1},
};
constexpr MenuItemDef kHelp[] = {
    {"MnHelpContents", txt::MenuHelpContents, hlp::MenuHelpContents, nullptr, -1},
    {"MnHelpIndex", txt::MenuHelpIndex, hlp::MenuHelpIndex, nullptr, -1},
    {"MnHelpSearch", txt::MenuHelpSearch, hlp::MenuHelpSearch, nullptr, -1},
    kSep,
    {"MnHelpWhatsThis", txt::MenuHelpWhatsThis, hlp::MenuHelpWhatsThis, "Shift+F1", 20},
    kSep,
    {"MnHelpSupport", txt::MenuHelpSupport, hlp::MenuHelpSupport, nullptr, -1},
    {"MnHelpAbout", txt::MenuHelpAbout, hlp::MenuHelpAbout, nullptr, -1},
};

// The screen window popup reuses the main menu's text and help ids under its own Sc names, without
// shortcuts.
constexpr MenuItemDef kScreen[] = {
    {"ScMnFilePrint", txt::MenuFilePrint, hlp::MenuFilePrint, nullptr, 3},
    kSep,
    {"ScMnEditCopyGraphics", txt::MenuEditCopyGraph, hlp::MenuEditCopyGraph, nullptr, 5},
    kSep,
    {"ScMnViewDescription", txt::MenuViewDescription, hlp::MenuViewDescription, nullptr, -1},
    kSep,
    {"ScMnOptionsDescr", txt::MenuOptionsDescr, hlp::MenuOptionsDescr, nullptr, -1},
};
constexpr MenuItemDef kStatusPopup[] = {{"SbMnHide", txt::MenuHideStatusBar, hlp::MenuViewStatusBar, nullptr, -1}};
constexpr MenuItemDef kToolbarPopup[] = {{"TbMnHide", txt::MenuHideToolbar, hlp::MenuViewToolbar, nullptr, -1}};

// Toolbar buttons without a list kind; those of the file windows and editors come from the
// kind table.
constexpr ToolButtonDef kNoButton{0, 0, 0};
// Slots 6 to 15 stay empty here and are filled from the kind table in the KindMenus constructor; 6
// + 10 + 5 entries make up kToolCount.
constexpr ToolButtonDef kOwnTools[kToolCount] = {
    {txt::ToolConnectTip, txt::ToolConnectStatus, hlp::ToolConnect},
    {txt::ToolOpenFileTip, txt::ToolOpenFileStatus, hlp::ToolOpenFile},
    {txt::ToolSaveToFileTip, txt::ToolSaveToFileStatus, hlp::ToolSaveToFile},
    {txt::ToolPrintTip, txt::ToolPrintStatus, hlp::ToolPrint},
    {txt::ToolPrintPreviewTip, txt::ToolPrintPreviewStatus, hlp::ToolPrintPreview},
    {txt::ToolCopyGraphicsTip, txt::ToolCopyGraphicsStatus, hlp::ToolCopyGraphics},
    kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton,
    {txt::ToolDisplayScreenTip, txt::ToolDisplayScreenStatus, hlp::ToolDisplayScreen},
    {txt::ToolZoomInTip, txt::ToolZoomInStatus, hlp::ToolZoomIn},
    {txt::ToolZoomOutTip, txt::ToolZoomOutStatus, hlp::ToolZoomOut},
    {txt::ToolZoomResetTip, txt::ToolZoomResetStatus, hlp::ToolZoomReset},
    {txt::ToolHelpTip, txt::ToolHelpStatus, hlp::ToolHelp},
};

// The menus and buttons that hold a row of the kind table, built once.
struct KindMenus {
    // A deque never moves its elements on emplace_back, so the c_str pointers stored in
    // MenuItemDef stay valid; a vector could reallocate and leave them dangling.
    std::deque<std::string> names;  // item names stay where they are
    std::vector<MenuItemDef> instr, tools, client;
    std::vector<TopMenuDef> main, popups;
    std::array<ToolButtonDef, kToolCount> buttons{};

    // The returned pointer lives as long as this KindMenus, which is the function-local static.
    const char* name(std::string text) { return names.emplace_back(std::move(text)).c_str(); }
    // A file window's item: the Instrument menu's, or the main window popup's.
    MenuItemDef fileWindowItem(const ListKind& k, bool popup) {
        // The help id is taken as the text id plus one, so a kind's menu text id must be followed
        // by its help id.
        return {name(FileWindowMenuItem(k, popup)), int(k.menuTextId), int(k.menuTextId) + 1, nullptr,
                k.fileWindowTool};
    }

    KindMenus() {
        // The Instrument menu reads: display screen, separator, one item per kind with a file
        // window, then a separator and Connect appended after the loop.
        instr = {{"MnInstrDispSc", txt::MenuInstrDispSc, hlp::MenuInstrDispSc, "Ctrl+I", 16}, kSep};
        client = {{"ClMnFileOpen", txt::MenuFileOpen, hlp::MenuFileOpen, nullptr, 1}, kSep,
                  {"ClMnViewToolbar", txt::MenuViewToolbar, hlp::MenuViewToolbar, nullptr, -1},
                  {"ClMnViewStatusBar", txt::MenuViewStatusBar, hlp::MenuViewStatusBar, nullptr, -1}, kSep,
                  {"ClMnInstrDispSc", txt::MenuInstrDispSc, hlp::MenuInstrDispSc, nullptr, 16}, kSep};
        // Own buttons are copied first so that kind rows overwrite only the slots they name.
        std::copy(std::begin(kOwnTools), std::end(kOwnTools), buttons.begin());
        for (const ListKind& k : ListKinds()) {
            if (HasFileWindow(k)) {
                instr.push_back(fileWindowItem(k, false));
                client.push_back(fileWindowItem(k, true));
            }
            // A kind without a list gets no Tools item and no buttons, even when it added a file
            // window item above.
            if (!k.list) continue;
            tools.push_back({name(EditorMenuItem(k)), int(k.editorMenuTextId), int(k.editorMenuTextId) + 1, nullptr,
                             k.editorTool});
            // A kind button takes three consecutive ids: a tip of 700 gives status 701 and help
            // 702.
            const auto button = [](uint32_t tip) { return ToolButtonDef{int(tip), int(tip) + 1, int(tip) + 2}; };
            // Indices outside 0..20 are ignored; where two kinds name the same slot, the later one
            // wins.
            if (MnToolIndexValid(k.fileWindowTool)) buttons[size_t(k.fileWindowTool)] = button(k.fileWindowTipId);
            if (MnToolIndexValid(k.editorTool)) buttons[size_t(k.editorTool)] = button(k.editorTipId);
        }
        instr.insert(instr.end(), {kSep, {"MnInstrConnect", txt::MenuConnect, hlp::MenuConnect, nullptr, 0}});
        client.insert(client.end(), {kSep, {"ClMnInstrConnect", txt::MenuConnect, hlp::MenuConnect, nullptr, 0}});
        // The spans point into this object's vectors, which are not changed after construction, so
        // they stay valid.
        main = {
            {"MnFile", txt::MenuFile, hlp::MenuFile, kFile},
            {"MnEdit", txt::MenuEdit, hlp::MenuEdit, kEdit},
            {"MnView", txt::MenuView, hlp::MenuView, kView},
            {"MnInstr", txt::MenuInstr, hlp::MenuInstr, instr},
            {"MnTools", txt::MenuTools, hlp::MenuTools, tools},
            {"MnOptions", txt::MenuOptions, hlp::MenuOptions, kOptions},
            {"MnWindow", txt::MenuWindow, hlp::MenuWindow, kWindow},
            {"MnHelp", txt::MenuHelp, hlp::MenuHelp, kHelp},
        };
        // Popups carry no caption (text id 0) and all share the main window's help id.
        popups = {
            {"ClMn", 0, hlp::MainWindow, client},
            {"ScMn", 0, hlp::MainWindow, kScreen},
            {"SbMn", 0, hlp::MainWindow, kStatusPopup},
            {"TbMn", 0, hlp::MainWindow, kToolbarPopup},
        };
    }
};

// Built on first use, so ListKinds must already be usable by the first menu or toolbar query.
const KindMenus& kindMenus() {
    static const KindMenus menus;
    return menus;
}

}  // namespace

std::span<const TopMenuDef> MnMainMenu() { return kindMenus().main; }
std::span<const TopMenuDef> MnPopups() { return kindMenus().popups; }
bool MnToolIndexValid(int index) { return index >= 0 && index < kToolCount; }
// An out-of-range index falls back to button 0 instead of reading past the array.
const ToolButtonDef& MnToolDef(int index) { return kindMenus().buttons[size_t(MnToolIndexValid(index) ? index : 0)]; }

std::array<ToolRect, kToolCount> MnToolbarLayout() {
    std::array<ToolRect, kToolCount> r{};
    // Default: top 60, 360 wide, 330 high; each left is overwritten below.
    for (auto& b : r) b = {0, 60, 360, 330, true};
    // Design places of the first group; the rest follow their predecessor, 120 twips
    // more between groups.
    const int design[] = {120, 600, 960, 1440, 1800, 2280};
    for (int i = 0; i < 6; ++i) r[i].left = design[i];
    auto next = [&](int i, int from, int step) { r[i].left = r[from].left + step; };
    // The 480 step is a 360 button plus the 120 group gap. Traced: 6 at 2760, 7 to 10 at 3120 to
    // 4200, 11 at 4680, 12 to 15 at 5040 to 6120, 16 at 6600, 20 at 7080.
    next(6, 5, 480);
    for (int i = 7; i <= 10; ++i) next(i, i - 1, 360);
    next(11, 10, 480);
    for (int i = 12; i <= 15; ++i) next(i, i - 1, 360);
    next(16, 15, 480);
    next(20, 16, 480);
    // Buttons 17 to 19 are kept off the toolbar with zero width, far to the right.
    for (int i = 17; i <= 19; ++i) r[i] = {20000, 60, 0, 330, false};
    return r;
}

MenuRefresh MnComputeRefresh(const MenuFacts& f, bool& menusDisabled) {
    MenuRefresh out;
    const bool idle = f.startupDone && f.idle;
    // Set before the early return, so the connection image follows the link even on a skipped
    // refresh.
    out.connectIconVisible = f.linkConnected;
    // While busy, only the first refresh disables anything; later busy ones return at once with
    // skipped set.
    if (!idle && menusDisabled) {
        out.skipped = true;
        return out;
    }
    menusDisabled = !idle;

    const bool connected = f.linkConnected && idle;
    const bool window = f.windows.valid && idle;
    const bool someMinimized = f.windows.anyMinimized && window;
    const bool someNormal = f.windows.anyNotMinimized && window;

    for (int i = 0; i < kToolCount; ++i) {
        bool on = false;
        // The checks run in order: 0, 1, the editor tools and 20 follow idle; 2 to 5 need an
        // active screen window; file window tools and 16 need a connection; any other index stays
        // off.
        if (i <= 1 || ListOfEditorTool(i) || i == 20) on = idle;
        else if (i <= 5) on = window;
        else if (ListOfFileWindowTool(i) || i == 16) on = connected;
        out.tools[i] = on;
    }

    auto en = [&](const char* name, bool on) { out.enabled.emplace_back(name, on); };
    for (const char* top : {"MnFile", "MnEdit", "MnView", "MnInstr", "MnTools", "MnOptions", "MnWindow", "MnHelp"})
        en(top, idle);
    // When not idle only the top menus are listed (as disabled); the items keep their earlier
    // state.
    if (idle) {
        for (const char* n : {"MnFileClose", "MnFileSaveAs", "MnFilePrintPreview", "MnFilePrint"}) en(n, window);
        en("MnViewDescription", f.windows.notMaximized && f.windows.valid);
        // Left unset when not idle, so the Connect caption keeps its last form.
        out.connectCaptionConnected = connected;
        en("MnInstrDispSc", connected);
        for (const ListKind& k : ListKinds())
            if (HasFileWindow(k)) en(FileWindowMenuItem(k, false).c_str(), connected);
        en("MnOptionsDescr", f.windows.descrVisible);
        en("MnOptionsColor", window);
        for (const char* n : {"MnWindowCascade", "MnWindowTileHoriz", "MnWindowTileVert"}) en(n, someNormal);
        en("MnWindowArrangeIcons", someMinimized);
        en("MnWindowDefSize", window && !f.windows.defaultSize);
        en("MnWindowClose", window);
        en("MnWindowCloseAll", window);
    }
    out.closeBoxesEnabled = idle;
    return out;
}

// Only the first pair is reduced: "Tom && Jerry" becomes "Tom & Jerry", while "a&&&&b" becomes
// "a&&&b".
QString MnUndoubleAmp(const QString& text) {
    QString t = text;
    const qsizetype at = t.indexOf("&&");
    if (at >= 0) t.remove(at, 1);
    return t;
}

QString MnCaption(int textId) { return LangGetString(textId); }
