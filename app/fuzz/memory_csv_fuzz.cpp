// Data lines of a memory list CSV file come from any file a user opens: whatever the bytes,
// parsing stays inside the 1024 memories and never indexes past a line's fields. The first
// byte picks the separator; the rest is the file's text.
#include "csv_fuzz_input.h"
#include "editors/csv_header.h"
#include "editors/editor_state.h"
#include "editors/memory_list_model.h"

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
    static MemoryListModel::Rows rows;
    int16_t rowCount = 0;
    try {
        const MemoryCsvStop stop = MemoryCsvParseData(lines, separator, 0, rows, rowCount);
        if (stop.number > MemoryListModel::kMemoryCount) std::abort();
    } catch (const CsvLineFailure&) {
    }
    if (rowCount < 0 || rowCount > MemoryListModel::kMemoryCount) std::abort();
    for (int r = 0; r < rowCount; ++r)
        if (rows[size_t(r)].ItemNumber < 0 || rows[size_t(r)].ItemNumber >= MemoryListModel::kMemoryCount) std::abort();
    return 0;
}
