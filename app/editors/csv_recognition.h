#pragma once
// Recognises the list kind of a CSV file by the list-name header its first line starts
// with, and opens it in the editor of that kind when the caller asks; writes a screen
// window in the text types of a conversion. The File menu reaches it through
// csvEntryPoints() (registered as the shell's EditorEntries).
#include <QString>
#include <QStringList>

#include <cstdint>

class EditorEntries;

// FileKind codes a CSV file can hold; 7 means "not a CSV list file".
inline constexpr int kCsvNotAList = 7;

bool CsvStartsWithNoCase(const QString& line, const QString& header);
int CsvListKind(const QString& path);
// Always false, so that a multi-file open and a drop end after a CSV file.
bool CsvOpenListFile(const QString& path, bool openEditor);
bool CsvOpenText(const QString& path);
// A screen window has no CSV form: reports "Error saving CSV file."; nothing is written.
void CsvSaveWindow(const QString& path, int16_t window);
// Nor a TXT form: reports that nothing was written, naming the path.
void TxtSaveWindow(const QString& path, int16_t window, int16_t flag);
EditorEntries& csvEntryPoints();
