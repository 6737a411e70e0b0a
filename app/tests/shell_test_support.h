#pragma once
// Readable failure output for Qt texts in the shell tests, and the matcher that judges a
// message box by the text it showed rather than by the id the code asked for.
#include <QString>
#include <QStringList>

#include <gmock/gmock.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The text a box showed, given as the string table writes it with each %s standing for any
// text: the shown text starts with the first part and holds the others in order.
MATCHER_P(Says, pattern, std::string(negation ? "does not say " : "says ") + "\"" + pattern + "\"") {
    const QString shown = arg;
    const QStringList parts = QString::fromUtf8(pattern).split(QStringLiteral("%s"));
    if (!shown.startsWith(parts[0])) return false;
    qsizetype at = parts[0].size();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype found = shown.indexOf(parts[i], at);
        if (found < 0) return false;
        at = found + parts[i].size();
    }
    return true;
}
