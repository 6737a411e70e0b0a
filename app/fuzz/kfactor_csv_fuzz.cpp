// Data lines of a k-factor table CSV file come from any file a user opens: whatever the
// bytes, parsing stays inside the 1000 entries, never indexes past a line's fields, and
// leaves exactly the rows it counted in use. The first byte picks the separator; the rest is
// the file's text.
#include "csv_fuzz_input.h"
#include "editors/csv_header.h"
#include "editors/editor_state.h"
#include "editors/kfactor_table_model.h"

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
    static KFactorTableModel table;
    table = KFactorTableModel{};
    try {
        KFactorCsvParseRows(lines, separator, 0, table);
    } catch (const CsvLineFailure&) {
    }
    if (table.Count < 0 || table.Count > KFactorTableModel::kMaxRows) std::abort();
    for (int i = 0; i < KFactorTableModel::kMaxRows; ++i)
        if (table.Entries[size_t(i)].Used != (i < table.Count)) std::abort();
    return 0;
}
