// Data lines of an antenna list CSV file come from any file a user opens: whatever the
// bytes, every antenna number indexes one of the 99 rows, every stop names a data line
// that exists, and no field past a line's end is read. The first byte picks the separator;
// the rest is the file's text.
#include "editors/antenna_list_model.h"
#include "editors/csv_header.h"
#include "editors/editor_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <text/cp1252.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const bool limitsRead = [] {
        EdReadValueLimits();
        return true;
    }();
    (void)limitsRead;
    const QString separator = data[0] % 2 ? QStringLiteral(",") : QStringLiteral(";");
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const QStringList lines = QString::fromStdU16String(text::ansiToUtf16(bytes)).split(QStringLiteral("\r\n"));
    static AntennaListModel::Rows rows;
    try {
        const AntennaCsvStop stop = AntennaCsvParseData(lines, separator, 0, rows);
        if (stop.number > AntennaListModel::kRowCount + 1 || stop.number > lines.size()) std::abort();
    } catch (const CsvLineFailure&) {
    }
    for (const AntennaItemType& a : rows)
        if (a.Used && (a.PassiveBits < 0 || a.PassiveBits > 3 || a.ActiveBits < 0 || a.ActiveBits > 3)) std::abort();
    return 0;
}
