/*
 * Holds the table of file kinds as one constexpr array and answers look-ups over it: by kind code,
 * by toolbar button and by place among the list kinds. Rows are searched linearly, so the array's
 * order, not the kind code, sets a list's position and its editor slot. Compile-time checks keep
 * every kind code inside the arrays indexed by kind and keep each row's runs of text ids apart.
 * Editors are entered per row at start-up and read back by kind, and only rows marked as lists
 * take one.
 */
#include "shell/list_kinds.h"

#include "shell/entry_points.h"
#include "text_ids.h"

#include <array>

namespace {

// Rows stand in the order of the kind codes. A column a row leaves out keeps the ListKind default
// (a null export, tool -1, limit 0), which the helpers read as absent. Screen shots leave out the
// link, the list library, the tools and the editor, and are not a list, so ListOf refuses them.
constexpr ListKind kRows[] = {
    {.kind = filekind::Antenna,
     .list = true,
     .settingsSuffix = "Al",
     .folderName = "Antenna List",
     .extensionId = txt::ExtAntennaList,
     .firstTextId = txt::TipEditAntennaList,
     .holdsOne = true,
     .versionedFile = true,
     .replaceQuestionId = txt::MsgReplaceAntennaList,
     .replaceTimeoutMs = 0,
     .link = {.startFind = LUMIVO_EXPORT_OF(Ombrix, scpiStartFindAntennaListFiles),
              .download = LUMIVO_EXPORT_OF(Ombrix, scpiGetAntennaListFile),
              .upload = LUMIVO_EXPORT_OF(Ombrix, scpiPutAntennaListFile)},
     .listLibrary = {.clear = LUMIVO_EXPORT_OF(Dorvane, AntennaListClear),
                     .load = LUMIVO_EXPORT_OF(Dorvane, AntennaListLoadFile),
                     .setName = LUMIVO_EXPORT_OF(Dorvane, AntennaListSetName),
                     .save = LUMIVO_EXPORT_OF(Dorvane, AntennaListSaveFile)},
     .menuName = "AntennaList",
     .menuTextId = txt::MenuAntennaListControl,
     .fileWindowTool = 6,
     .fileWindowTipId = txt::TipAntennaListControl,
     .editorMenuName = "AntennaListEditor",
     .editorMenuTextId = txt::MenuAntennaListEditor,
     .editorTool = 11,
     .editorTipId = txt::TipAntennaListEditor,
     .windowPicture = 6,
     .editorMaxEntries = 99},
    {.kind = filekind::Kfactor,
     .list = true,
     .settingsSuffix = "Kf",
     .folderName = "K-Factor Table",
     .extensionId = txt::ExtKfactorTable,
     .firstTextId = txt::TipEditKfactorTable,
     .holdsOne = false,
     .versionedFile = true,
     .replaceQuestionId = txt::MsgOverwriteFile,
     .replaceTimeoutMs = 0,
     .link = {.startFind = LUMIVO_EXPORT_OF(Ombrix, scpiStartFindKfactorTableFiles),
              .download = LUMIVO_EXPORT_OF(Ombrix, scpiGetKfactorTableFile),
              .upload = LUMIVO_EXPORT_OF(Ombrix, scpiPutKfactorTableFile),
              .findIn = LUMIVO_EXPORT_OF(Ombrix, scpiFindInKfactorTableFiles),
              .remove = LUMIVO_EXPORT_OF(Ombrix, scpiRemoveKfactorTableFile)},
     .listLibrary = {.clear = LUMIVO_EXPORT_OF(Dorvane, KfactorTableClear),
                     .load = LUMIVO_EXPORT_OF(Dorvane, KfactorTableLoadFile),
                     .setName = LUMIVO_EXPORT_OF(Dorvane, KfactorTableSetName),
                     .save = LUMIVO_EXPORT_OF(Dorvane, KfactorTableSaveFile)},
     .menuName = "Kfactor",
     .menuTextId = txt::MenuKfactorTableControl,
     .fileWindowTool = 7,
     .fileWindowTipId = txt::TipKfactorTableControl,
     .editorMenuName = "KfactorEditor",
     .editorMenuTextId = txt::MenuKfactorTableEditor,
     .editorTool = 12,
     .editorTipId = txt::TipKfactorTableEditor,
     .windowPicture = 7},
    {.kind = filekind::Memory,
     .list = true,
     .settingsSuffix = "Ml",
     .folderName = "Memory List",
     .extensionId = txt::ExtMemoryList,
     .firstTextId = txt::TipEditMemoryList,
     .holdsOne = true,
     .versionedFile = true,
     .replaceQuestionId = txt::MsgReplaceMemoryList,
     .replaceTimeoutMs = 0,
     .link = {.startFind = LUMIVO_EXPORT_OF(Ombrix, scpiStartFindMemoryListFiles),
              .download = LUMIVO_EXPORT_OF(Ombrix, scpiGetMemoryListFile),
              .upload = LUMIVO_EXPORT_OF(Ombrix, scpiPutMemoryListFile)},
     .listLibrary = {.clear = LUMIVO_EXPORT_OF(Dorvane, MemoryListClear),
                     .load = LUMIVO_EXPORT_OF(Dorvane, MemoryListLoadFile),
                     .setName = LUMIVO_EXPORT_OF(Dorvane, MemoryListSetName),
                     .save = LUMIVO_EXPORT_OF(Dorvane, MemoryListSaveFile)},
     .menuName = "MemoryList",
     .menuTextId = txt::MenuMemoryListControl,
     .fileWindowTool = 8,
     .fileWindowTipId = txt::TipMemoryListControl,
     .editorMenuName = "MemoryListEditor",
     .editorMenuTextId = txt::MenuMemoryListEditor,
     .editorTool = 13,
     .editorTipId = txt::TipMemoryListEditor,
     .windowPicture = 8},
    {.kind = filekind::Suppress,
     .list = true,
     .settingsSuffix = "Sl",
     .folderName = "Suppress List",
     .extensionId = txt::ExtSuppressList,
     .firstTextId = txt::TipEditSuppressList,
     .holdsOne = true,
     .versionedFile = true,
     .replaceQuestionId = txt::MsgReplaceSuppressList,
     .replaceTimeoutMs = 0,
     .link = {.startFind = LUMIVO_EXPORT_OF(Ombrix, scpiStartFindSuppressListFiles),
              .download = LUMIVO_EXPORT_OF(Ombrix, scpiGetSuppressListFile),
              .upload = LUMIVO_EXPORT_OF(Ombrix, scpiPutSuppressListFile)},
     .listLibrary = {.clear = LUMIVO_EXPORT_OF(Dorvane, SuppressListClear),
                     .load = LUMIVO_EXPORT_OF(Dorvane, SuppressListLoadFile),
                     .setName = LUMIVO_EXPORT_OF(Dorvane, SuppressListSetName),
                     .save = LUMIVO_EXPORT_OF(Dorvane, SuppressListSaveFile)},
     .menuName = "SuppressList",
     .menuTextId = txt::MenuSuppressListControl,
     .fileWindowTool = 9,
     .fileWindowTipId = txt::TipSuppressListControl,
     .editorMenuName = "SuppressListEditor",
     .editorMenuTextId = txt::MenuSuppressListEditor,
     .editorTool = 14,
     .editorTipId = txt::TipSuppressListEditor,
     .windowPicture = 9},
    // Screen shots have a file window of their own texts, with a PC pane only.
    {.kind = filekind::ScreenShot,
     .list = false,
     .settingsSuffix = "Ss",
     .folderName = "Screen Shots",
     .extensionId = txt::ExtPng,
     .firstTextId = txt::TipEditScreenShots,
     .menuName = "ScreenShot",
     .menuTextId = txt::MenuScreenShotControl},
    {.kind = filekind::CorrectionSet,
     .list = true,
     .settingsSuffix = "Cs",
     .folderName = "Correction Set",
     .extensionId = txt::ExtCorrectionSet,
     .firstTextId = txt::TipEditCorrectionSet,
     .holdsOne = false,
     .versionedFile = false,
     .replaceQuestionId = txt::MsgOverwriteFile,
     .replaceTimeoutMs = 10000,
     .link = {.startFind = LUMIVO_EXPORT_OF(Ombrix, scpiStartFindCorrectionSetFiles),
              .download = LUMIVO_EXPORT_OF(Ombrix, scpiGetCorrectionSetFile),
              .upload = LUMIVO_EXPORT_OF(Ombrix, scpiPutCorrectionSetFile),
              .findIn = LUMIVO_EXPORT_OF(Ombrix, scpiFindInCorrectionSetFiles),
              .remove = LUMIVO_EXPORT_OF(Ombrix, scpiRemoveCorrectionSetFile)},
     .menuName = "CorrectionSet",
     .menuTextId = txt::MenuCorrectionSetControl,
     .fileWindowTool = 10,
     .fileWindowTipId = txt::TipCorrectionSetControl,
     .editorMenuName = "CorrectionSetEditor",
     .editorMenuTextId = txt::MenuCorrectionSetEditor,
     .editorTool = 15,
     .editorTipId = txt::TipCorrectionSetEditor},
};
constexpr size_t kRowCount = std::size(kRows);

// Arrays indexed by kind code (the folders of every kind) have a slot for each row's code.
constexpr bool kindsFitTheSlots() {
    // The codes run 1..6 against kFileKindSlots of 7, so each indexes an array of seven; a code
    // below 0, or of 7 or more, stops the build.
    for (const ListKind& k : kRows)
        if (k.kind < 0 || size_t(k.kind) >= kFileKindSlots) return false;
    return true;
}
static_assert(kindsFitTheSlots(), "a kind code outside the slots of the arrays indexed by kind");

// A kind's texts are runs of the string table counted from the ids of its row (see the
// columns): a run that reached into another would show one kind's text for another's.
struct TextRun {
    // first is a text id, and count is how many consecutive ids from it the kind uses.
    uint32_t first = 0;
    uint32_t count = 0;
};
constexpr bool textRunsKeepApart() {
    // A row adds at most six runs: extension, first texts, menu caption, tool tip and the two
    // editor runs.
    std::array<TextRun, kRowCount * 6> runs{};
    size_t n = 0;
    for (const ListKind& k : kRows) {
        // A run of 4 for the extension, file-type text, editor caption and list-name label, then a
        // run of 10 for the first texts.
        runs[n++] = {k.extensionId, 4};
        runs[n++] = {k.firstTextId, 10};
        // Screen shots caption their menu item with the file window's caption, the sixth text.
        if (k.menuTextId != k.firstTextId + 5) runs[n++] = {k.menuTextId, 2};
        // A row without a file-window button (tool -1) uses no tip run; screen shots have none.
        if (k.fileWindowTool >= 0) runs[n++] = {k.fileWindowTipId, 3};
        // A row with an editor adds its menu caption and help id (2 ids) and its tip, status help
        // and help id (3 ids).
        if (k.editorMenuName) {
            runs[n++] = {k.editorMenuTextId, 2};
            runs[n++] = {k.editorTipId, 3};
        }
    }
    // Runs [a, a+c) and [b, b+d) overlap when a < b+d and b < a+c. Runs at 100 (4 ids) and 103 (10
    // ids) fail, since 100 < 113 and 103 < 104, while runs at 100 and 104 pass. The quadratic
    // pairing runs only at compile time.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (runs[i].first < runs[j].first + runs[j].count && runs[j].first < runs[i].first + runs[i].count)
                return false;
    return true;
}
static_assert(textRunsKeepApart(), "two runs of the kinds' texts share an id");
// The named texts inside the runs stand where the columns count them.
static_assert(txt::CaptionAntennaEditor == txt::ExtAntennaList + 2 &&
              txt::LabelAntennaListName == txt::ExtAntennaList + 3 &&
              txt::CaptionMemoryEditor == txt::ExtMemoryList + 2 &&
              txt::MenuScreenShotControl == txt::TipEditScreenShots + 5);

// The editor column, filled at start-up through the registration point.
std::array<ListEditor*, kRowCount> gEditors{};

// The index of the row holding kind, or -1; the same index places the kind's editor in gEditors.
int rowOf(FileKind kind) {
    for (size_t i = 0; i < kRowCount; ++i)
        if (kRows[i].kind == kind) return int(i);
    return -1;
}

}  // namespace

std::span<const ListKind> ListKinds() { return kRows; }

const ListKind* ListKindOf(FileKind kind) {
    const int row = rowOf(kind);
    return row < 0 ? nullptr : &kRows[row];
}

const ListKind* ListOf(FileKind kind) {
    // A row that exists but is not a list (screen shots) gives null, just as an unknown code does.
    const ListKind* k = ListKindOf(kind);
    return k && k->list ? k : nullptr;
}

int ListPosition(FileKind kind) {
    // Counts only the list rows before kind's row: antenna 0, k-factor 1, memory 2, suppress 3,
    // correction set 4. A screen-shot or unknown code runs off the end and gets the number of list
    // rows, 5.
    int position = 0;
    for (const ListKind& k : kRows) {
        if (!k.list) continue;
        if (k.kind == kind) return position;
        ++position;
    }
    return position;
}

std::string FileWindowMenuItem(const ListKind& list, bool popup) {
    // Antenna lists give "MnInstrAntennaListControl", or "ClMnInstrAntennaListControl" for the
    // popup.
    return std::string(popup ? "ClMnInstr" : "MnInstr") + list.menuName + "Control";
}

// For example "MnToolsAntennaListEditor"; only for a row whose editorMenuName is set (HasEditor).
std::string EditorMenuItem(const ListKind& list) { return std::string("MnTools") + list.editorMenuName; }

const ListKind* ListOfFileWindowTool(int toolIndex) {
    // Tools 6..10 give the five file windows; screen shots keep tool -1 and are skipped as
    // non-lists anyway.
    for (const ListKind& k : kRows)
        if (k.list && k.fileWindowTool == toolIndex) return &k;
    return nullptr;
}

const ListKind* ListOfEditorTool(int toolIndex) {
    // Editor tools 11..15 map to the five lists; any other index, -1 included, gives null.
    for (const ListKind& k : kRows)
        if (k.list && k.editorTool == toolIndex) return &k;
    return nullptr;
}

// Invalid matches no row, so ListPosition counts every list row: 5 with this table.
int ListCount() { return ListPosition(filekind::Invalid); }

bool HoldsOneList(FileKind kind) {
    const ListKind* k = ListOf(kind);
    // True for antenna, memory and suppress lists; k-factor tables and correction sets are held by
    // name.
    return k && k->holdsOne;
}

void RegisterEditor(FileKind kind, ListEditor* editor) {
    // Only list kinds are stored, so rowOf cannot give -1 here; a second registration for a kind
    // replaces the first.
    if (ListOf(kind)) gEditors[size_t(rowOf(kind))] = editor;
}

// Null for non-list kinds and for a list whose editor has not been registered yet.
ListEditor* EditorOf(FileKind kind) { return ListOf(kind) ? gEditors[size_t(rowOf(kind))] : nullptr; }
