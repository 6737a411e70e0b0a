#pragma once
// Input of the editors' CSV fuzz targets: the first byte picks the separator, the rest is
// the file's text in lines. The instrument limits the parsers clamp to are read once.
#include "editors/editor_state.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <text/cp1252.h>

struct CsvFuzzInput {
    QString separator;
    QStringList lines;
};

inline bool csvFuzzInput(const uint8_t* data, size_t size, CsvFuzzInput& in) {
    if (size < 1) return false;
    static const bool limitsRead = [] {
        EdReadValueLimits();
        return true;
    }();
    (void)limitsRead;
    in.separator = data[0] % 2 ? QStringLiteral(",") : QStringLiteral(";");
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    in.lines = QString::fromStdU16String(text::ansiToUtf16(bytes)).split(QStringLiteral("\r\n"));
    return true;
}
