#pragma once
// Helpers the file window, the transfer engine and the list editors share: the file an
// editor or the screen-shot viewer shows, the PC folder of the file window, the list-name
// rules, the editors' start folder and the rename of the list inside a list file.
#include <QString>

class FmControlGeneral;

// The file the open list editor was opened on (empty for a new list) or the picture the
// screen-shot viewer shows; each sets it as it loads and empties it as it closes. Openers
// hand the path to the editor itself (EdShowEditor).
extern QString EditorFilePath;
// The folder the PC pane of the file window shows: an absolute path with "/" separators.
extern QString PcFolder;

// The 74 characters a list name may hold.
inline constexpr const char* kListNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -+_=&~()[]";

void CgEnableControls(FmControlGeneral* form);
void CgDisableControls(FmControlGeneral* form);
// Opens the editor of the current kind on the file at path (empty: a new list) from the
// file window form, whose size limits are kept aside meanwhile.
void CgOpenEditor(const QString& path, FmControlGeneral* form);
void CgInitPcFolder();
bool CgIsFreeOfCsvDelimiters(const QString& text);
bool CgIsValidNameText(const QString& text);
bool CgCheckListName(const QString& name);
QString CgGetDefaultDirectory();
void CgRenameListInFile(const QString& path, const QString& name);
void CgEmptySub();
