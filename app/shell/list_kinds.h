#pragma once
// The one table of file kinds: every fact the program keeps per kind (its settings keys,
// texts, extension, what the instrument holds, the link's and the list library's calls,
// its menu items and toolbar buttons, and the editor that opens it) is a column of a row.
// A new kind is a new row; its editor is entered in the editor column at start-up with
// RegisterEditor (entry_points.h). Text ids of a kind's extension and ten texts follow
// one pattern from the row's first id (see the columns).
#include "shell/library_bindings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using FileKind = int16_t;

namespace filekind {
inline constexpr FileKind Antenna = 1;
inline constexpr FileKind Kfactor = 2;
inline constexpr FileKind Memory = 3;
inline constexpr FileKind Suppress = 4;
inline constexpr FileKind ScreenShot = 5;
inline constexpr FileKind CorrectionSet = 6;
inline constexpr FileKind Invalid = 7;
}  // namespace filekind

// Slots of an array indexed by kind code: every code of the table fits (checked there).
inline constexpr size_t kFileKindSlots = size_t(filekind::Invalid);

struct ListKind {
    FileKind kind = 0;
    // A list of the instrument: a file window, transfers and an editor. Screen shots only
    // have their folders and extension here.
    bool list = false;
    const char* settingsSuffix = nullptr;  // [File] PcPath<suffix> and InstrPath<suffix>
    const char* folderName = nullptr;      // default folders <program folder><name> and \Public\<name>
    // The extension (".ANTLST"); + 1 the file-type text of the open dialog, + 2 the caption
    // of its editor, + 3 the list-name label, which is also the header a CSV file of the kind
    // starts with.
    uint32_t extensionId = 0;
    // The first of ten texts: tips of edit, select all, download, upload and new; the file
    // window's caption; the noun; status help over the instrument and the PC pane; select all.
    uint32_t firstTextId = 0;
    bool holdsOne = false;  // the instrument holds one list of the kind: no names, no delete there
    // A list file of the versioned format: a CSV form (its editor reads and writes CSV files,
    // its Open dialog offers them), dropped on the window.
    bool versionedFile = false;
    uint32_t replaceQuestionId = 0;  // asked before an upload replaces the instrument's list
    int32_t replaceTimeoutMs = 0;    // an upload after the instrument's copy was removed; 0 the usual
    struct {
        libs::Export<libs::ListStartFindFn> startFind{};  // catalog, read with scpiGetNextFile
        libs::Export<libs::ListDownloadFn> download{};
        libs::Export<libs::ListUploadFn> upload{};
        libs::Export<libs::ListFindInFn> findIn{};  // lists stored by name only
        libs::Export<libs::ListRemoveFn> remove{};
    } link{};
    struct {  // renaming the list inside its file (versioned files only)
        libs::Export<libs::ListClearFn> clear{};
        libs::Export<libs::ListTextFn> load{};
        libs::Export<libs::ListTextFn> setName{};
        libs::Export<libs::ListTextFn> save{};
    } listLibrary{};
    // The file window's menu items MnInstr<name>Control and ClMnInstr<name>Control, with
    // their caption text (+ 1 the help id), and its toolbar button with its tip text (+ 1
    // the status help, + 2 the help id); the button's picture shows on the menu items.
    const char* menuName = nullptr;
    uint32_t menuTextId = 0;
    int fileWindowTool = -1;  // -1 none
    uint32_t fileWindowTipId = 0;
    // The editor's item MnTools<name> in the Tools menu and its toolbar button, likewise; a
    // kind without them has no editor. The item's help id is also the editor's help topic.
    const char* editorMenuName = nullptr;
    uint32_t editorMenuTextId = 0;
    int editorTool = -1;  // -1 none
    uint32_t editorTipId = 0;
    int windowPicture = -1;  // toolbar picture the file window shows as its icon, -1 none
    int16_t editorMaxEntries = 0;  // the entries of a list its editor holds at most; 0 no limit
};

// The list-name label of a kind, also the header its CSV files start with.
inline uint32_t ListNameTextId(const ListKind& k) { return k.extensionId + 3; }
// The caption of the kind's editor.
inline uint32_t EditorCaptionTextId(const ListKind& k) { return k.extensionId + 2; }

// Every row in the order of the kind codes.
std::span<const ListKind> ListKinds();
// The row of a kind; null for a code outside the table.
const ListKind* ListKindOf(FileKind kind);
// The row of a list of the instrument; null for screen shots and codes outside the table.
const ListKind* ListOf(FileKind kind);
// The menu items of a list: its file window in the Instrument menu or the main window's
// popup ("MnInstr<menu>Control", "ClMnInstr<menu>Control"), its editor in the Tools menu.
std::string FileWindowMenuItem(const ListKind& list, bool popup);
std::string EditorMenuItem(const ListKind& list);
// The list whose file window or editor a toolbar button opens; null for any other button.
const ListKind* ListOfFileWindowTool(int toolIndex);
const ListKind* ListOfEditorTool(int toolIndex);
// The place of a list kind among the lists (0 antenna lists .. 4 correction sets), or
// ListCount() for anything else.
int ListPosition(FileKind kind);
int ListCount();
// The instrument holds one list of the kind (antenna, memory and suppress lists).
bool HoldsOneList(FileKind kind);
// A kind with a list editor of its own.
inline bool HasEditor(const ListKind& k) { return k.list && k.editorMenuName != nullptr; }
// A kind with a file window of its own (the lists and the screen shots).
inline bool HasFileWindow(const ListKind& k) { return k.menuName != nullptr; }
