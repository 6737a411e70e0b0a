#include "shell/menus.h"

#include "shell/list_kinds.h"
#include "shell/text_service.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr MenuItemDef kSep{nullptr, 0, 0, nullptr, -1};

constexpr MenuItemDef kFile[] = {
    {"MnFileOpen", 11904, 11905, "Ctrl+O", 1},
    {"MnFileClose", 11906, 11907, nullptr, -1},
    {"MnFileSaveAs", 11908, 11909, "Ctrl+S", 2},
    kSep,
    {"MnFilePrConvert", 11910, 11911, nullptr, -1},
    kSep,
    {"MnFilePageSetup", 11912, 11913, nullptr, -1},
    {"MnFilePrintSetup", 11914, 11915, nullptr, -1},
    {"MnFilePrintPreview", 11916, 11917, nullptr, 4},
    {"MnFilePrint", 11918, 11919, "Ctrl+P", 3},
    kSep,
    {"MnFileExit", 11920, 11921, nullptr, -1},
};
constexpr MenuItemDef kEdit[] = {{"MnEditCopyGraph", 11924, 11925, "Ctrl+G", 5}};
constexpr MenuItemDef kView[] = {
    {"MnViewDescription", 11928, 11929, "Ctrl+D", -1},
    kSep,
    {"MnViewToolbar", 11930, 11931, nullptr, -1},
    {"MnViewStatusBar", 11932, 11933, nullptr, -1},
};
constexpr MenuItemDef kOptions[] = {
    {"MnOptionsDescr", 11946, 11947, nullptr, -1},
    {"MnOptionsColor", 11948, 11949, nullptr, -1},
};
constexpr MenuItemDef kWindow[] = {
    {"MnWindowCascade", 11952, 11953, "Shift+F5", -1},
    {"MnWindowTileHoriz", 11954, 11955, "Shift+F4", -1},
    {"MnWindowTileVert", 11956, 11957, "Shift+F6", -1},
    {"MnWindowAutotile", 11958, 11959, nullptr, -1},
    {"MnWindowArrangeIcons", 11960, 11961, nullptr, -1},
    kSep,
    {"MnWindowDefSize", 11962, 11963, nullptr, -1},
    kSep,
    {"MnWindowClose", 11964, 11965, "Ctrl+F4", -1},
    {"MnWindowCloseAll", 11966, 11967, nullptr, -1},
};
constexpr MenuItemDef kHelp[] = {
    {"MnHelpContents", 11970, 11971, nullptr, -1},
    {"MnHelpIndex", 11972, 11973, nullptr, -1},
    {"MnHelpSearch", 11974, 11975, nullptr, -1},
    kSep,
    {"MnHelpWhatsThis", 11976, 11977, "Shift+F1", 20},
    kSep,
    {"MnHelpSupport", 11978, 11979, nullptr, -1},
    {"MnHelpAbout", 11900, 11901, nullptr, -1},
};

constexpr MenuItemDef kScreen[] = {
    {"ScMnFilePrint", 11918, 11919, nullptr, 3},
    kSep,
    {"ScMnEditCopyGraphics", 11924, 11925, nullptr, 5},
    kSep,
    {"ScMnViewDescription", 11928, 11929, nullptr, -1},
    kSep,
    {"ScMnOptionsDescr", 11946, 11947, nullptr, -1},
};
constexpr MenuItemDef kStatusPopup[] = {{"SbMnHide", 12001, 11933, nullptr, -1}};
constexpr MenuItemDef kToolbarPopup[] = {{"TbMnHide", 12000, 11931, nullptr, -1}};

// Toolbar buttons without a list kind; those of the file windows and editors come from the
// kind table.
constexpr ToolButtonDef kNoButton{0, 0, 0};
constexpr ToolButtonDef kOwnTools[kToolCount] = {
    {kConnectTip, kConnectStatus, 13822}, {13801, 13802, 13803}, {13804, 13805, 13806},
    {13807, 13808, 13809}, {13810, 13811, 13812}, {13813, 13814, 13815},
    kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton, kNoButton,
    {13816, 13817, 13818}, {13827, 13828, 13829},
    {13830, 13831, 13832}, {13833, 13834, 13835}, {13824, 13825, 13826},
};

// The menus and buttons that hold a row of the kind table, built once.
struct KindMenus {
    std::deque<std::string> names;  // item names stay where they are
    std::vector<MenuItemDef> instr, tools, client;
    std::vector<TopMenuDef> main, popups;
    std::array<ToolButtonDef, kToolCount> buttons{};

    const char* name(std::string text) { return names.emplace_back(std::move(text)).c_str(); }
    // A file window's item: the Instrument menu's, or the main window popup's.
    MenuItemDef fileWindowItem(const ListKind& k, bool popup) {
        return {name(FileWindowMenuItem(k, popup)), int(k.menuTextId), int(k.menuTextId) + 1, nullptr,
                k.fileWindowTool};
    }

    KindMenus() {
        instr = {{"MnInstrDispSc", 11936, 11937, "Ctrl+I", 16}, kSep};
        client = {{"ClMnFileOpen", 11904, 11905, nullptr, 1}, kSep,
                  {"ClMnViewToolbar", 11930, 11931, nullptr, -1},
                  {"ClMnViewStatusBar", 11932, 11933, nullptr, -1}, kSep,
                  {"ClMnInstrDispSc", 11936, 11937, nullptr, 16}, kSep};
        std::copy(std::begin(kOwnTools), std::end(kOwnTools), buttons.begin());
        for (const ListKind& k : ListKinds()) {
            if (HasFileWindow(k)) {
                instr.push_back(fileWindowItem(k, false));
                client.push_back(fileWindowItem(k, true));
            }
            if (!k.list) continue;
            tools.push_back({name(EditorMenuItem(k)), int(k.editorMenuTextId), int(k.editorMenuTextId) + 1, nullptr,
                             k.editorTool});
            const auto button = [](uint32_t tip) { return ToolButtonDef{int(tip), int(tip) + 1, int(tip) + 2}; };
            if (MnToolIndexValid(k.fileWindowTool)) buttons[size_t(k.fileWindowTool)] = button(k.fileWindowTipId);
            if (MnToolIndexValid(k.editorTool)) buttons[size_t(k.editorTool)] = button(k.editorTipId);
        }
        instr.insert(instr.end(), {kSep, {"MnInstrConnect", kConnectText, kConnectHelp, nullptr, 0}});
        client.insert(client.end(), {kSep, {"ClMnInstrConnect", kConnectText, kConnectHelp, nullptr, 0}});
        main = {
            {"MnFile", 11902, 11903, kFile},       {"MnEdit", 11922, 11923, kEdit},
            {"MnView", 11926, 11927, kView},       {"MnInstr", 11934, 11935, instr},
            {"MnTools", 11942, 11943, tools},      {"MnOptions", 11944, 11945, kOptions},
            {"MnWindow", 11950, 11951, kWindow},   {"MnHelp", 11968, 11969, kHelp},
        };
        popups = {
            {"ClMn", 0, kMainWindowHelpId, client},
            {"ScMn", 0, kMainWindowHelpId, kScreen},
            {"SbMn", 0, kMainWindowHelpId, kStatusPopup},
            {"TbMn", 0, kMainWindowHelpId, kToolbarPopup},
        };
    }
};

const KindMenus& kindMenus() {
    static const KindMenus menus;
    return menus;
}

}  // namespace

std::span<const TopMenuDef> MnMainMenu() { return kindMenus().main; }
std::span<const TopMenuDef> MnPopups() { return kindMenus().popups; }
bool MnToolIndexValid(int index) { return index >= 0 && index < kToolCount; }
const ToolButtonDef& MnToolDef(int index) { return kindMenus().buttons[size_t(MnToolIndexValid(index) ? index : 0)]; }

std::array<ToolRect, kToolCount> MnToolbarLayout() {
    std::array<ToolRect, kToolCount> r{};
    for (auto& b : r) b = {0, 60, 360, 330, true};
    // Design places of the first group; the rest follow their predecessor, 120 twips
    // more between groups.
    const int design[] = {120, 600, 960, 1440, 1800, 2280};
    for (int i = 0; i < 6; ++i) r[i].left = design[i];
    auto next = [&](int i, int from, int step) { r[i].left = r[from].left + step; };
    next(6, 5, 480);
    for (int i = 7; i <= 10; ++i) next(i, i - 1, 360);
    next(11, 10, 480);
    for (int i = 12; i <= 15; ++i) next(i, i - 1, 360);
    next(16, 15, 480);
    next(20, 16, 480);
    for (int i = 17; i <= 19; ++i) r[i] = {20000, 60, 0, 330, false};
    return r;
}

MenuRefresh MnComputeRefresh(const MenuFacts& f, bool& menusDisabled) {
    MenuRefresh out;
    const bool idle = f.startupDone && f.idle;
    out.connectIconVisible = f.linkConnected;
    if (!idle && menusDisabled) {
        out.skipped = true;
        return out;
    }
    menusDisabled = !idle;

    const bool connected = f.linkConnected && idle;
    const bool window = f.activeValid && idle;
    const bool someMinimized = f.anyMinimized && window;
    const bool someNormal = f.anyNotMinimized && window;

    for (int i = 0; i < kToolCount; ++i) {
        bool on = false;
        if (i <= 1 || ListOfEditorTool(i) || i == 20) on = idle;
        else if (i <= 5) on = window;
        else if (ListOfFileWindowTool(i) || i == 16) on = connected;
        out.tools[i] = on;
    }

    auto en = [&](const char* name, bool on) { out.enabled.emplace_back(name, on); };
    for (const char* top : {"MnFile", "MnEdit", "MnView", "MnInstr", "MnTools", "MnOptions", "MnWindow", "MnHelp"})
        en(top, idle);
    if (idle) {
        for (const char* n : {"MnFileClose", "MnFileSaveAs", "MnFilePrintPreview", "MnFilePrint"}) en(n, window);
        en("MnViewDescription", f.activeNotMaximized && f.activeValid);
        out.connectCaptionConnected = connected;
        en("MnInstrDispSc", connected);
        for (const ListKind& k : ListKinds())
            if (HasFileWindow(k)) en(FileWindowMenuItem(k, false).c_str(), connected);
        en("MnOptionsDescr", f.activeDescrVisible);
        en("MnOptionsColor", window);
        for (const char* n : {"MnWindowCascade", "MnWindowTileHoriz", "MnWindowTileVert"}) en(n, someNormal);
        en("MnWindowArrangeIcons", someMinimized);
        en("MnWindowDefSize", window && !f.activeDefaultSize);
        en("MnWindowClose", window);
        en("MnWindowCloseAll", window);
        // View Description follows the active window whenever View or Options is enabled.
        if (f.activeUsed) {
            en("MnViewDescription", f.activeNotMaximized);
            out.checked.emplace_back("MnViewDescription", f.activeDescrVisible);
        }
    }
    out.closeBoxesEnabled = idle;
    return out;
}

QString MnUndoubleAmp(const QString& text) {
    QString t = text;
    const qsizetype at = t.indexOf("&&");
    if (at >= 0) t.remove(at, 1);
    return t;
}

QString MnCaption(int textId) { return LangGetString(textId); }
