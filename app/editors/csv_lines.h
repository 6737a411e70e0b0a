#pragma once
// The editors' CSV files read line by line. Only a regular file is opened (a FIFO would
// block, a device never ends); at most the lines a reader can use are kept, and a line
// longer than any list's line is kept cut, so that the reader refuses it with that line's
// own message. Lines are split at CR LF and converted from Windows-1252.
#include <QString>
#include <QStringList>

// Well above the longest line any list kind can hold (19 fields of at most a few dozen
// characters); a longer line is kept cut to one character more.
inline constexpr qsizetype kCsvMaxLineLength = 4096;

inline bool CsvLineTooLong(const QString& line) { return line.size() > kCsvMaxLineLength; }

// The largest file of maxLines lines a reader takes: every line at the longest kept, with its
// CR LF. A list's own CSV file is far smaller; a larger file holds more lines than the reader
// can use or a line no list holds.
inline constexpr qint64 CsvLargestFile(qsizetype maxLines) { return qint64(maxLines) * (kCsvMaxLineLength + 2); }

// The lines of the file as splitting the whole text at CR LF gives them, up to maxLines
// lines that end in CR LF; the last element is the text after the last CR LF read (no
// line of the file). When the file goes on past maxLines lines, or a line is too long,
// reading ends there: the last element is empty and more is set. A line too long among the
// first two (when more lines are wanted) is read past to its end instead, so that a file
// of fewer than three lines gives fewer than three elements. False when the file is no
// regular file or cannot be read. With tooLarge, a file larger than CsvLargestFile(maxLines)
// is refused before it is read, or where it turns out larger as it is read: no lines, and
// tooLarge set.
bool CsvReadLines(const QString& path, QStringList& lines, qsizetype maxLines, bool* more = nullptr,
                  bool* tooLarge = nullptr);
