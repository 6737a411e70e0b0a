#pragma once
// The one k-factor table in memory (EditorKFactorTable, editor_state.h) and its four
// transfers: a CSV file read into it, a k-factor list file read into it through the list
// library, and the table written as CSV or through the list library as a list file. Values
// that pass through the library come back in single precision.
#include "editors/editor_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Reads a CSV file (table cleared first). False when the file was not read: missing, no
// separator, a refused header, or an unexpected failure (12819). A bad data line shows its
// message and ends the reading with the rows before it; the file then counts as read.
bool EdReadKFactorCsvFile(const QString& path);
// Reads a list file through the library; false with the message of what failed.
bool EdLoadKFactorListFile(const QString& path);
// Copies the library's table into EditorKFactorTable (at most its 1000 entries).
bool EdKFactorTableFromLibrary();
// The CSV reader for a path whose extension is ".csv" (fileType 1), else the list-file
// reader (fileType 0).
bool EdLoadKFactorTable(const QString& path, int16_t& fileType);

// Where parsing the data lines stopped: messageId 0 when every line was read, else the
// message of the first bad line with its data line number. A first field that is no number
// (or an empty line) throws CsvLineFailure. The rows before the stop are in the table.
struct KFactorCsvStop {
    int16_t messageId = 0;
    int16_t number = -1;
};
KFactorCsvStop KFactorCsvParseRows(const QStringList& lines, const QString& separator, int16_t first,
                                   KFactorTableType& table);

// The CSV bytes of the table's used entries under the name and description given.
QByteArray KFactorCsvBytes(const QString& name, const QString& description, const KFactorTableType& table);
// Writers of the editor's table with the name and description of its boxes.
bool WriteKFactorCSVFile(const QString& path, const QString& name, const QString& description);
bool WriteKFactorDll(const QString& name, const QString& description);
bool WriteKFactorNKFile(const QString& path, const QString& name, const QString& description);
