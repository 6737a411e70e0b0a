// Data lines of a suppress list CSV file come from any file a user opens: whatever the bytes,
// parsing stays inside the 100 rows and never indexes past a line's fields. The first byte
// picks the separator; the rest is the file's text.
#include "csv_fuzz_input.h"
#include "editors/csv_header.h"
#include "editors/editor_state.h"
#include "editors/suppress_list_model.h"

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
    static SuppressListModel::Rows rows;
    try {
        ParseSuppressCsvLines(lines, separator, 0, rows);
    } catch (const CsvLineFailure&) {
    }
    for (const SuppressItemType& s : rows)
        if (s.Used == 0 && !(s == SuppressItemType{})) std::abort();
    return 0;
}
