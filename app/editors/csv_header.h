#pragma once
// The two header lines of the editors' CSV files and the separator they use. Callers read
// the file into lines at CR LF (csv_lines.h) and read from line index 0. The first line holds the
// kind's name label and the list name, the second "Description" and the description.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <utility>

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
// Composes a CSV file's Windows-1252 bytes in place, field by field: fields joined by ",",
// each line ended by CR LF, numbers as the files hold them (ModNumberToText without the
// regional settings).
class EdCsvComposer {
public:
    explicit EdCsvComposer(qsizetype reserve)
        : out_(std::max<qsizetype>(reserve, 64), Qt::Uninitialized), at_(out_.data()), end_(at_ + out_.size()) {}
    // The two header lines of a file of the current kind: the kind's name label and the list
    // name, "Description" and the description.
    void header(const QString& name, const QString& description);
    void text(QStringView field);
    void number(double v);
    void integer(long v);
    void endLine() {
        char* to = room(2);
        to[0] = '\r';
        to[1] = '\n';
        fields_ = 0;
    }
    QByteArray take() {
        out_.truncate(at_ - out_.constData());
        return std::move(out_);
    }

private:
    void separate() {
        if (fields_++ > 0) *room(1) = ',';
    }
    // Where the next n bytes go; the bytes are then taken as written.
    char* room(qsizetype n) {
        if (end_ - at_ < n) grow(n);
        char* to = at_;
        at_ += n;
        return to;
    }
    void grow(qsizetype n);

    QByteArray out_;  // written up to at_
    char* at_;
    char* end_;
    int fields_ = 0;  // of the line being composed
};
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
