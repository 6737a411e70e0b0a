#pragma once
// The two header lines of the editors' CSV files and the separator they use. Callers read
// the file into lines at CR LF (csv_lines.h) and read from line index 0. The first line holds the
// kind's name label and the list name, the second "Description" and the description.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <stdexcept>

// A line the readers cannot take apart at all (an empty line where fields must be); the
// file reader reports it as an unexpected failure.
struct CsvLineFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fields of one line; an empty line has none.
QStringList EdCsvFields(const QString& line, const QString& separator);
// The same fields as views into the line, for a reader of many lines: no text is copied
// and fields keeps its room from line to line.
void EdCsvFieldViews(const QString& line, const QString& separator, QList<QStringView>& fields);
// The two header lines of a file of the current kind, each ended by CR LF.
QString EdCsvHeaderLines(const QString& name, const QString& description);
// Appends one data line: the fields joined by "," and ended by CR LF.
inline void EdCsvAppendLine(QString& out, std::span<const QString> fields) {
    for (const QString& field : fields) {
        if (&field != fields.data()) out += QChar(u',');
        out += field;
    }
    out += QChar(u'\r');
    out += QChar(u'\n');
}
// A whole CSV text as the Windows-1252 bytes of the file.
QByteArray EdCsvAnsiBytes(const QString& text);
// False for a text holding a NUL: the list library takes texts up to their first NUL, so
// every save would lose the rest of it.
inline bool EdIsWholeLibraryText(QStringView text) { return !text.contains(QChar(u'\0')); }
// Field i of a line; CsvLineFailure when the line has no such field.
const QString& EdCsvField(const QStringList& fields, qsizetype i);
QStringView EdCsvField(const QList<QStringView>& fields, qsizetype i);

// The last ";" or "," of the first line; txt::MsgCsvLineCount for fewer than three lines,
// txt::MsgCsvNoSeparator for none.
bool EdFindCsvSeparator(const QStringList& lines, QString& separator);
// Name and description; lineIndex then points to the first data line.
bool EdReadCsvHeader(const QStringList& lines, QString& name, QString& description, const QString& separator,
                     bool report, int16_t& lineIndex);
