#pragma once
// The rows of the suppress list editor without any widget: 100 frequency ranges, the list's
// name and description as the editor shows them, and their transfers. The list library's
// one suppress list is the work area: Sort, Sort and Merge and every save push the rows
// into it and read them back, so row i always holds row i of the library's list.
// Files: binary suppress list files through the library, CSV files written and read here
// (Windows-1252, CR LF, "," separated, never quoted). Every failure is reported here.
#include "shell/list_kinds.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct SuppressItemType {
    int16_t Used = 0;  // non-zero: in use
    int16_t Include = 0;  // 0 off, 1 on
    double StartFrequency = 0;
    double StopFrequency = 0;
    QString Description;

    bool operator==(const SuppressItemType&) const = default;
};

// The include field's CSV texts: 0 "Off", 1 "On", anything else empty; reading gives 255
// for a text that is neither (letter case counts).
QString IncludeToStr(int16_t include);
uint8_t IncludeStrToStatus(const QString& text);

class SuppressListModel {
public:
    static constexpr FileKind kKind = filekind::Suppress;
    static constexpr int kRowCount = 100;

    using Rows = std::array<SuppressItemType, kRowCount>;
    Rows Items{};
    // The texts of the name and description boxes.
    QString Name;
    QString Description;
    // As last read from the list library.
    QString ListName;
    QString ListDescription;

    // Every row unused with all values 0.
    void ClearSuppressItems();

    // Library transfers; each reports a library code with its message and stops.
    bool WriteSuppressListDll();
    bool ReadSuppressListDll();
    // Pushes the rows, lets the library sort them and reads them back. Sort shows no error
    // of the library's sort itself; Sort and Merge does.
    bool SortSuppressList();
    bool SortAndMergeSuppressList();

    // Pushes the rows, reads them back, then writes a CSV or a list file by the extension;
    // a refused push or read-back shows txt::MsgWriteError with the path.
    bool WriteSuppressListFile(const QString& path);
    // Reads a CSV or a list file by the extension; isCsv tells which reader ran.
    bool ReadSuppressListFile(const QString& path, bool& isCsv);

    bool WriteSuppressListCSVFile(const QString& path);
    bool ReadSuppressListCSVFile(const QString& path);
    bool WriteSuppressListNKFile(const QString& path);
    bool ReadSuppressListNKFile(const QString& path);
    // The bytes of the CSV file of the rows.
    QByteArray CsvBytes() const;
    // The first used row whose description holds a CSV delimiter; -1 for none.
    int CsvDelimiterRow() const;
};

// Where reading the data lines of a suppress list CSV file stopped: messageId 0 when every
// line was read, else the message of the first bad line and its "%s". A first field that
// is no number (or an empty line) throws CsvLineFailure. Rows read before a stop stay.
struct SuppressCsvStop {
    int16_t messageId = 0;
    QString number;
};
SuppressCsvStop ParseSuppressCsvLines(const QStringList& lines, const QString& separator, int16_t first,
                                      SuppressListModel::Rows& items);
