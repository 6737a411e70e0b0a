// Instrument date and time texts come from the wire (catalog entries): any bytes must
// give a date value or 0, and an accepted date text is rewritten to digits and separators.
// The parser has no dependencies, so its one source is compiled in here.
#include "shell/date_text.cpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int order = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = bytes.indexOf('\n');
    QString date = QString::fromLatin1(split < 0 ? bytes : bytes.left(split));
    const QString time = split < 0 ? QString() : QString::fromLatin1(bytes.mid(split + 1));
    const double v = StrToDateValue(date, time, order);
    if (!std::isfinite(v)) std::abort();
    return 0;
}
