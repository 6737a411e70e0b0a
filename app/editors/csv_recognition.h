#pragma once
// Recognises the list kind of a CSV file by the list-name header its first line starts
// with, and opens it in the editor of that kind when the caller asks. Also holds the two
// screen-window writers for the text types the File menu offers.
#include <QString>
#include <QStringList>

// FileKind codes a CSV file can hold; 7 means "not a CSV list file".
inline constexpr int kCsvNotAList = 7;

bool CsvReadLines(const QString& path, QStringList& lines);
bool CsvStartsWithNoCase(const QString& line, const QString& header);
int CsvListKind(const QString& path);
// Always false, so that a multi-file open and a drop end after a CSV file.
bool CsvOpenListFile(const QString& path, bool openEditor);
bool CsvOpenText(const QString& path);
// A screen window has no CSV form: reports 12763 and writes nothing.
void CsvSaveWindow(const QString& path, int window);
// A screen window has no TXT form: reports that nothing was written, names the path.
void TxtSaveWindow(const QString& path, int window, int flag);
