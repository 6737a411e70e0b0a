#pragma once
// The rows of the memory list editor without any widget: 1024 memories, the list's name and
// description as the editor shows them, and their transfers. The list library's one memory
// list is the work area: every save and sort pushes the rows into it, lets it validate and
// order them, and reads them back, so row i always holds line i of the library's list.
// Files: binary list files through the library, CSV files written and read here (Windows-1252,
// CR LF, "," separated, never quoted). Every failure is reported by its message here.
#include "editors/editor_state.h"
#include "editors/editor_window.h"  // EdIsCsvPath, EdMayReplaceFile

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Status texts of the memory list CSV files; reading gives -1 for a text none matches.
QString MemoryStatusToStr(int16_t code);
int16_t StrToMemoryStatus(QAnyStringView text);
QString SquelchStatusToStr(int16_t code);
int16_t StrToSquelchStatus(QAnyStringView text);
QString AttenuatorStatusToStr(int16_t code);
int16_t StrToAttenuatorStatus(QAnyStringView text);
QString AFCStatusToStr(int16_t code);
int16_t StrToAFCStatus(QAnyStringView text);
QString UsedStatusToStr(int16_t code);
int16_t StrToUsedStatus(QAnyStringView text);
QString DFSquelchStatusToStr(int16_t code);
int16_t StrToDFSquelchStatus(QAnyStringView text);

class MemoryListModel {
public:
    static constexpr FileKind kKind = filekind::Memory;
    static constexpr int kMemoryCount = 1024;

    using Rows = std::array<MemoryItemType, kMemoryCount>;
    Rows Items{};
    // The texts of the name and description boxes.
    QString Name;
    QString Description;
    // As last read from the list library.
    QString ListName;
    QString ListDescription;
    // Rows handled by the last transfer; -2 while a binary file is written.
    int16_t RowCount = 0;

    // Library transfers; each reports a library code with its message and stops.
    bool WriteMemoryListDll();
    bool ReadMemoryListDll();
    // Empties the library's list and reads it back: 1024 unused memories.
    bool Clear();
    // Pushes the rows, sorts the library's line index by type 0..6 and reads it back.
    bool Sort(int16_t type);

    // Pushes the rows, reads them back, then writes a CSV or a list file by the extension.
    bool WriteFile(const QString& path);
    // Reads a CSV or a list file by the extension; isCsv tells which reader ran. On failure
    // the rows are emptied (1024 unused memories, no name or description).
    bool OpenFile(const QString& path, bool& isCsv);

    bool ReadMemoryListNKFile(const QString& path);
    bool WriteMemoryListNKFile(const QString& path);
    bool ReadMemoryListCSVFile(const QString& path);
    bool WriteMemoryListCSVFile(const QString& path);
    // Parses the data lines from index first on; a stop on a bad line still succeeds.
    bool ReadMemoryListCSVData(const QStringList& lines, const QString& separator, int16_t first);
    // The bytes of the CSV file of the rows.
    QByteArray CsvBytes() const;
    // The first used memory whose description holds a CSV delimiter; -1 for none.
    int CsvDelimiterRow() const;
    // Rows from RowCount on that a reading left with a memory number a row before them holds
    // get numbers no other row holds, so no two memories are saved under one number.
    void NumberUnreadRows();
};

// Where parsing the data lines of a memory list CSV file stopped, and its message: none
// when all 1024 memories were read, txt::MsgCsvFewerLines when the lines ran out before,
// else the message of the first bad line with its number. An unexpected failure (a line number that is no
// number, 14 to 18 fields, an empty line) throws CsvLineFailure.
struct MemoryCsvStop {
    int16_t messageId = 0;
    int16_t number = -1;  // the message's "%s"; -1 for a message without one
};
MemoryCsvStop MemoryCsvParseData(const QStringList& lines, const QString& separator, int16_t first,
                                 MemoryListModel::Rows& items, int16_t& rowCount);
