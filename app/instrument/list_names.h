#pragma once
// Helpers the file window, the transfer engine and the list editors share: the hand-over
// path of the next editor, the PC folder of the file window, the list-name rules, the
// editors' start folder and the rename of the list inside a list file.
#include <QString>

class FmControlGeneral;

// The file the next list editor opens in its Load; empty for a new list.
extern QString EditorFilePath;
// The folder the PC pane of the file window shows: an absolute path with "/" separators.
extern QString PcFolder;

// The 74 characters a list name may hold.
inline constexpr const char* kListNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -+_=&~()[]";

void CgEnableControls(FmControlGeneral* form);
void CgDisableControls(FmControlGeneral* form);
void CgOpenEditor(const QString& path, FmControlGeneral* form);
void CgInitPcFolder();
bool CgIsFreeOfCsvDelimiters(const QString& text);
bool CgIsValidNameText(const QString& text);
bool CgCheckListName(const QString& name);
QString CgGetDefaultDirectory();
void CgRenameListInFile(const QString& path, const QString& name);
void CgEmptySub();
