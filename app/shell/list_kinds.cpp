#include "shell/list_kinds.h"

#include "shell/entry_points.h"
#include "text_ids.h"

#include <array>

namespace {

constexpr ListKind kRows[] = {
    {filekind::Antenna, true, "Al", "Antenna List", txt::ExtAntennaList, txt::TipEditAntennaList, true, true,
     txt::MsgReplaceAntennaList, 0,
     {LUMIVO_EXPORT_OF(Ombrix, scpiStartFindAntennaListFiles), LUMIVO_EXPORT_OF(Ombrix, scpiGetAntennaListFile),
      LUMIVO_EXPORT_OF(Ombrix, scpiPutAntennaListFile), {}, {}},
     {LUMIVO_EXPORT_OF(Dorvane, AntennaListClear), LUMIVO_EXPORT_OF(Dorvane, AntennaListLoadFile),
      LUMIVO_EXPORT_OF(Dorvane, AntennaListSetName), LUMIVO_EXPORT_OF(Dorvane, AntennaListSaveFile)},
     "AntennaList", 11980, 6, 13837, "AntennaListEditor", 11990, 11, 13840, 6},
    {filekind::Kfactor, true, "Kf", "K-Factor Table", txt::ExtKfactorTable, txt::TipEditKfactorTable, false, true,
     txt::MsgOverwriteFile, 0,
     {LUMIVO_EXPORT_OF(Ombrix, scpiStartFindKfactorTableFiles), LUMIVO_EXPORT_OF(Ombrix, scpiGetKfactorTableFile),
      LUMIVO_EXPORT_OF(Ombrix, scpiPutKfactorTableFile), LUMIVO_EXPORT_OF(Ombrix, scpiFindInKfactorTableFiles),
      LUMIVO_EXPORT_OF(Ombrix, scpiRemoveKfactorTableFile)},
     {LUMIVO_EXPORT_OF(Dorvane, KfactorTableClear), LUMIVO_EXPORT_OF(Dorvane, KfactorTableLoadFile),
      LUMIVO_EXPORT_OF(Dorvane, KfactorTableSetName), LUMIVO_EXPORT_OF(Dorvane, KfactorTableSaveFile)},
     "Kfactor", 11982, 7, 13843, "KfactorEditor", 11992, 12, 13846, 7},
    {filekind::Memory, true, "Ml", "Memory List", txt::ExtMemoryList, txt::TipEditMemoryList, true, true,
     txt::MsgReplaceMemoryList, 0,
     {LUMIVO_EXPORT_OF(Ombrix, scpiStartFindMemoryListFiles), LUMIVO_EXPORT_OF(Ombrix, scpiGetMemoryListFile),
      LUMIVO_EXPORT_OF(Ombrix, scpiPutMemoryListFile), {}, {}},
     {LUMIVO_EXPORT_OF(Dorvane, MemoryListClear), LUMIVO_EXPORT_OF(Dorvane, MemoryListLoadFile),
      LUMIVO_EXPORT_OF(Dorvane, MemoryListSetName), LUMIVO_EXPORT_OF(Dorvane, MemoryListSaveFile)},
     "MemoryList", 11984, 8, 13849, "MemoryListEditor", 11994, 13, 13852, 8},
    {filekind::Suppress, true, "Sl", "Suppress List", txt::ExtSuppressList, txt::TipEditSuppressList, true, true,
     txt::MsgReplaceSuppressList, 0,
     {LUMIVO_EXPORT_OF(Ombrix, scpiStartFindSuppressListFiles), LUMIVO_EXPORT_OF(Ombrix, scpiGetSuppressListFile),
      LUMIVO_EXPORT_OF(Ombrix, scpiPutSuppressListFile), {}, {}},
     {LUMIVO_EXPORT_OF(Dorvane, SuppressListClear), LUMIVO_EXPORT_OF(Dorvane, SuppressListLoadFile),
      LUMIVO_EXPORT_OF(Dorvane, SuppressListSetName), LUMIVO_EXPORT_OF(Dorvane, SuppressListSaveFile)},
     "SuppressList", 11986, 9, 13855, "SuppressListEditor", 11996, 14, 13858, 9},
    // Screen shots have a file window of their own texts, with a PC pane only.
    {filekind::ScreenShot, false, "Ss", "Screen Shots", txt::ExtPng, 12483, false, false, 0, 0, {}, {}, "ScreenShot",
     12488, -1, 0, nullptr, 0, -1, 0, -1},
    {filekind::CorrectionSet, true, "Cs", "Correction Set", txt::ExtCorrectionSet, txt::TipEditCorrectionSet, false,
     false, txt::MsgOverwriteFile, 10000,
     {LUMIVO_EXPORT_OF(Ombrix, scpiStartFindCorrectionSetFiles), LUMIVO_EXPORT_OF(Ombrix, scpiGetCorrectionSetFile),
      LUMIVO_EXPORT_OF(Ombrix, scpiPutCorrectionSetFile), LUMIVO_EXPORT_OF(Ombrix, scpiFindInCorrectionSetFiles),
      LUMIVO_EXPORT_OF(Ombrix, scpiRemoveCorrectionSetFile)},
     {}, "CorrectionSet", 11988, 10, 13861, "CorrectionSetEditor", 11998, 15, 13864, -1},
};
constexpr size_t kRowCount = std::size(kRows);

// The editor column, filled at start-up through the registration point.
std::array<ListEditor*, kRowCount> gEditors{};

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
    const ListKind* k = ListKindOf(kind);
    return k && k->list ? k : nullptr;
}

int ListPosition(FileKind kind) {
    int position = 0;
    for (const ListKind& k : kRows) {
        if (!k.list) continue;
        if (k.kind == kind) return position;
        ++position;
    }
    return position;
}

std::string FileWindowMenuItem(const ListKind& list, bool popup) {
    return std::string(popup ? "ClMnInstr" : "MnInstr") + list.menuName + "Control";
}

std::string EditorMenuItem(const ListKind& list) { return std::string("MnTools") + list.editorMenuName; }

const ListKind* ListOfFileWindowTool(int toolIndex) {
    for (const ListKind& k : kRows)
        if (k.list && k.fileWindowTool == toolIndex) return &k;
    return nullptr;
}

const ListKind* ListOfEditorTool(int toolIndex) {
    for (const ListKind& k : kRows)
        if (k.list && k.editorTool == toolIndex) return &k;
    return nullptr;
}

int ListCount() { return ListPosition(filekind::Invalid); }

bool HoldsOneList(FileKind kind) {
    const ListKind* k = ListOf(kind);
    return k && k->holdsOne;
}

void RegisterEditor(FileKind kind, ListEditor* editor) {
    if (ListOf(kind)) gEditors[size_t(rowOf(kind))] = editor;
}

ListEditor* EditorOf(FileKind kind) { return ListOf(kind) ? gEditors[size_t(rowOf(kind))] : nullptr; }
