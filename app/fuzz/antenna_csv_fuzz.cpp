// Data lines of an antenna list CSV file come from any file a user opens: whatever the
// bytes, every antenna number indexes one of the 99 rows, every stop names a data line
// that exists, and no field past a line's end is read. The first byte picks the separator;
// the rest is the file's text.
#include "csv_fuzz_input.h"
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
    CsvFuzzInput in;
    if (!csvFuzzInput(data, size, in)) return 0;
    const QString& separator = in.separator;
    const QStringList& lines = in.lines;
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
