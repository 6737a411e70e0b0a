#pragma once
// The File menu's Open, Convert, Save As and Close; opening a PC file by its extension
// (pictures in screen windows, CSV list files, list files and correction sets in their
// editors); the kinds a drop accepts; the last-file record the file dialogs start from.
// PC paths keep their letter case: the file system is case-sensitive.
#include <QString>
#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <functional>

// The last file opened or saved. Path is the folder with a trailing "/", Name the file
// name, Ext the lower-case extension with its dot.
struct SplitPathType {
    QString Drive;
    QString Path;
    QString Name;
    QString Ext;
};
extern SplitPathType LastFile;
extern QString LastOpenExt;    // raw result of the Convert open dialog
extern QString ConvertFolder;  // set by the conversion dialog when confirmed
extern QString ConvertExt;

void FileMenuOpen();
void FileMenuConvert();
void FileMenuSaveAs();
void FileMenuClose();

bool FileOpenByExtension(const QString& path, bool& first, bool openEditors);
bool FileIsDropKind(const QString& path, bool acceptLists);
void FileOpenSelected(bool convert);
QString FileOpenDialog(bool convert);
bool FileSaveWindowAs(int window);
bool FileSaveWindow(QString& path, int window, bool allowText);
bool FileTestWritable(const QString& path);
void FileSetLastFile(const QString& text);
QStringList FileSplitMultiSelect(const QString& text);
bool FileFolderExists(const QString& path);
bool FileCreateFolder(const QString& folder, bool report);
QString FileSystemErrorText(int code);
QString FileConvertTarget(const QString& source, const QString& folder, const QString& ext);
void FileSetPcTime(const QString& path, const QDateTime& when, bool readOnly);
void FileMsgShowName(int id, const QString& path);
void FileDeleteQuiet(const QString& path);
// "." and the lower-case text after the last dot of the last path component.
QString FileExtension(const QString& path);

// Writes data to path through a temporary file in the same folder, renamed over the
// target only when complete; errorText says what failed.
bool FileWriteWhole(const QString& path, const QByteArray& data, QString* errorText = nullptr);

// Test seam for the two file dialogs: answers (title id, start folder, start name, filter)
// with the dialog's result ("" = cancelled). Unset, the real dialogs run.
using FileDialogAnswer = std::function<QString(int titleId, const QString& folder, const QString& name,
                                               const QString& filter)>;
void FileSetDialogAnswer(FileDialogAnswer answer);

// Qt's filter text from the "label|pattern;pattern|label|pattern" form.
QString FileQtFilter(const QString& pipeFilter);
// The program's open dialog for one existing file (non-native, answered by the seam above):
// the chosen path, "" when cancelled.
QString FileAskOpenName(int titleId, const QString& folder, const QString& filter);
