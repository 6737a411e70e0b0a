#include "editors/csv_header.h"

#include "editors/csv_lines.h"

#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <text/cp1252.h>

#include <charconv>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const QString& lineAt(const QStringList& lines, int16_t i) {
    if (i < 0 || i >= lines.size()) throw CsvLineFailure("header line missing");
    return lines[i];
}

}  // namespace

// An empty line gives no fields, not one empty field. A one-character separator splits on that
// character.
QStringList EdCsvFields(const QString& line, const QString& separator) {
    if (line.isEmpty()) return {};
    return separator.size() == 1 ? line.split(separator.front()) : line.split(separator);
}

void EdCsvFieldViews(const QString& line, const QString& separator, QList<QStringView>& fields) {
    fields.clear();
    // With no separator to split on, a non-empty line is a single field.
    if (line.isEmpty() || separator.isEmpty()) {
        if (!line.isEmpty()) fields.append(line);
        return;
    }
    const QStringView all(line);
    if (separator.size() == 1) {
        // One character, the files' case: the line is scanned eight characters at a time
        // where the processor can, once to count the fields and once to take them, so that
        // the list is sized once; a library search per field costs more than the short field
        // it finds.
        const char16_t sep = separator.front().unicode();
        const char16_t* text = all.utf16();
        const qsizetype n = all.size();
        auto forEachSeparator = [&](auto&& at) {
            qsizetype i = 0;
#ifdef __SSE2__
            const __m128i wanted = _mm_set1_epi16(static_cast<short>(sep));
            for (; i + 8 <= n; i += 8) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                // Two mask bits, one per byte, for each character that matches.
                for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted))); mask != 0;) {
                    // Halving the byte position gives the character's index. Clearing both of its
                    // mask bits moves on to the next match.
                    const int bit = __builtin_ctz(mask);
                    at(i + bit / 2);
                    mask &= ~(3u << bit);
                }
            }
#endif
            for (; i < n; ++i)
                if (text[i] == sep) at(i);
        };
        // There is one field more than separators, so "a;b;" has separators at 1 and 3 and gives
        // three fields: "a", "b" and "".
        qsizetype count = 1;
        forEachSeparator([&](qsizetype) { ++count; });
        fields.resize(count);
        QStringView* out = fields.data();
        qsizetype start = 0;
        forEachSeparator([&](qsizetype at) {
            *out++ = all.sliced(start, at - start);
            start = at + 1;
        });
        *out = all.sliced(start);
        return;
    }
    for (qsizetype start = 0;;) {
        const qsizetype at = all.indexOf(separator, start);
        // When no separator follows, mid with -1 takes the rest of the line as the last field.
        fields.append(all.mid(start, at < 0 ? -1 : at - start));
        if (at < 0) return;
        start = at + separator.size();
    }
}

const QString& EdCsvField(const QStringList& fields, qsizetype i) {
    if (i < 0 || i >= fields.size()) throw CsvLineFailure("field missing");
    return fields[i];
}

QStringView EdCsvField(const QList<QStringView>& fields, qsizetype i) {
    if (i < 0 || i >= fields.size()) throw CsvLineFailure("field missing");
    return fields[i];
}

bool EdFindCsvSeparator(const QStringList& lines, QString& separator) {
    // A line too long in the header is read past to its end: the count holds here too.
    if (lines.size() < 3) {
        MsgShow(txt::MsgCsvLineCount);
        return false;
    }
    QString found;
    for (const QChar c : lines.front())
        if (c == QLatin1Char(';') || c == QLatin1Char(',')) found = c;
    if (found.isEmpty()) {
        MsgShow(txt::MsgCsvNoSeparator);
        return false;
    }
    separator = found;
    return true;
}

bool EdReadCsvHeader(const QStringList& lines, QString& name, QString& description, const QString& separator,
                     bool report, int16_t& lineIndex) {
    // A header line longer than any list writes is refused with that line's message.
    QStringList fields = EdCsvFields(lineAt(lines, lineIndex), separator);
    if (CsvLineTooLong(lines[lineIndex]) || fields.size() == 1 ||
        EdCsvField(fields, 0) != LangGetString(ModelInfo.NameLabel)) {
        if (report) MsgShow(txt::MsgCsvNoName);
        return false;
    }
    // The name is trimmed; the description below is kept as it stands.
    name = fields[1].trimmed();
    if (!CgCheckListName(name)) return false;

    ++lineIndex;
    fields = EdCsvFields(lineAt(lines, lineIndex), separator);
    if (fields.size() == 1) {
        if (report) MsgShow(txt::MsgCsvNoDescription);
        return false;
    }
    // A second line without the description label is not consumed: lineIndex stays on it, so it
    // becomes the first data line.
    if (EdCsvField(fields, 0) != LangGetString(txt::CsvDescriptionLabel)) {
        description.clear();
        return true;
    }
    if (CsvLineTooLong(lines[lineIndex]) || !CgIsFreeOfCsvDelimiters(fields[1]) || !EdIsWholeLibraryText(fields[1])) {
        if (report) MsgShow(txt::MsgCsvBadDescription);
        return false;
    }
    description = fields[1];
    ++lineIndex;
    return true;
}

void EdCsvComposer::header(const QString& name, const QString& description) {
    text(LangGetString(ModelInfo.NameLabel));
    text(name);
    endLine();
    text(LangGetString(txt::LabelDescription));
    text(description);
    endLine();
}

void EdCsvComposer::grow(qsizetype n) {
    const qsizetype used = at_ - out_.constData();
    // Grows to at least double, or further when n needs more. at_ and end_ are re-pointed because
    // resizing may move the buffer.
    out_.resize(std::max(2 * out_.size(), used + n));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void EdCsvComposer::text(QStringView field) {
    separate();
    // Characters Windows-1252 holds at their own code need no table: most texts are all of them.
    char* to = room(field.size());
    const char16_t* from = field.utf16();
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = from[i];
        // A character above 0xFF, or one in 0x80..0x9F, has a different code in Windows-1252.
        // Bytes already copied are dropped by rewinding at_ to the field's start, and the whole
        // field is converted instead.
        if (c >= 0x100 || (c >= 0x80 && c < 0xA0)) {
            at_ = to;
            const std::string ansi = text::utf16ToAnsi(std::u16string_view(from, size_t(field.size())));
            std::copy(ansi.begin(), ansi.end(), room(qsizetype(ansi.size())));
            return;
        }
        to[i] = char(c);
    }
}

void EdCsvComposer::number(double v) {
    // The text path adds its own separator, so separate() must not run first, or a second ","
    // would be written.
    if (!std::isfinite(v)) return text(ModNumberToText(v, false));
    separate();
    char digits[kModNumberChars];
    char* end = ModNumberChars(digits, v);
    std::copy(digits, end, room(end - digits));
}

void EdCsvComposer::integer(long v) {
    separate();
    // 24 bytes hold any long's decimal digits and sign, so to_chars cannot run short.
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    std::copy(digits, end, room(end - digits));
}
