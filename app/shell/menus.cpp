#include "shell/menus.h"

#include "shell/list_kinds.h"
#include "shell/text_service.h"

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
constexpr MenuItemDef kInstr[] = {
    {"MnInstrDispSc", 11936, 11937, "Ctrl+I", 16},
    kSep,
    {"MnInstrAntennaListControl", 11980, 11981, nullptr, 6},
    {"MnInstrKfactorControl", 11982, 11983, nullptr, 7},
    {"MnInstrMemoryListControl", 11984, 11985, nullptr, 8},
    {"MnInstrSuppressListControl", 11986, 11987, nullptr, 9},
    {"MnInstrCorrectionSetControl", 11988, 11989, nullptr, 10},
    kSep,
    {"MnInstrConnect", kConnectText, kConnectHelp, nullptr, 0},
};
constexpr MenuItemDef kTools[] = {
    {"MnToolsAntennaListEditor", 11990, 11991, nullptr, 11},
    {"MnToolsKfactorEditor", 11992, 11993, nullptr, 12},
    {"MnToolsMemoryListEditor", 11994, 11995, nullptr, 13},
    {"MnToolsSuppressListEditor", 11996, 11997, nullptr, 14},
    {"MnToolsCorrectionSetEditor", 11998, 11999, nullptr, 15},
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

constexpr TopMenuDef kMain[] = {
    {"MnFile", 11902, 11903, kFile},       {"MnEdit", 11922, 11923, kEdit},
    {"MnView", 11926, 11927, kView},       {"MnInstr", 11934, 11935, kInstr},
    {"MnTools", 11942, 11943, kTools},     {"MnOptions", 11944, 11945, kOptions},
    {"MnWindow", 11950, 11951, kWindow},   {"MnHelp", 11968, 11969, kHelp},
};

constexpr MenuItemDef kClient[] = {
    {"ClMnFileOpen", 11904, 11905, nullptr, 1},
    kSep,
    {"ClMnViewToolbar", 11930, 11931, nullptr, -1},
    {"ClMnViewStatusBar", 11932, 11933, nullptr, -1},
    kSep,
    {"ClMnInstrDispSc", 11936, 11937, nullptr, 16},
    kSep,
    {"ClMnInstrAntennaListControl", 11980, 11981, nullptr, 6},
    {"ClMnInstrKfactorControl", 11982, 11983, nullptr, 7},
    {"ClMnInstrMemoryListControl", 11984, 11985, nullptr, 8},
    {"ClMnInstrSuppressListControl", 11986, 11987, nullptr, 9},
    {"ClMnInstrCorrectionSetControl", 11988, 11989, nullptr, 10},
    kSep,
    {"ClMnInstrConnect", kConnectText, kConnectHelp, nullptr, 0},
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

constexpr TopMenuDef kPopups[] = {
    {"ClMn", 0, kMainWindowHelpId, kClient},
    {"ScMn", 0, kMainWindowHelpId, kScreen},
    {"SbMn", 0, kMainWindowHelpId, kStatusPopup},
    {"TbMn", 0, kMainWindowHelpId, kToolbarPopup},
};

constexpr ToolButtonDef kTools21[kToolCount] = {
    {kConnectTip, kConnectStatus, 13822}, {13801, 13802, 13803}, {13804, 13805, 13806},
    {13807, 13808, 13809}, {13810, 13811, 13812}, {13813, 13814, 13815},
    {13837, 13838, 13839}, {13843, 13844, 13845}, {13849, 13850, 13851},
    {13855, 13856, 13857}, {13861, 13862, 13863}, {13840, 13841, 13842},
    {13846, 13847, 13848}, {13852, 13853, 13854}, {13858, 13859, 13860},
    {13864, 13865, 13866}, {13816, 13817, 13818}, {13827, 13828, 13829},
    {13830, 13831, 13832}, {13833, 13834, 13835}, {13824, 13825, 13826},
};

}  // namespace

std::span<const TopMenuDef> MnMainMenu() { return kMain; }
std::span<const TopMenuDef> MnPopups() { return kPopups; }
bool MnToolIndexValid(int index) { return index >= 0 && index < kToolCount; }
const ToolButtonDef& MnToolDef(int index) { return kTools21[MnToolIndexValid(index) ? index : 0]; }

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
            if (k.list) en(FileWindowMenuItem(k, false).c_str(), connected);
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
