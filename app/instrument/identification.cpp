/*
 * Decides whether an instrument is supported by comparing its "*IDN?" answer with the string
 * table. The answer is split into at most four comma fields. The first field is checked against
 * both maker spellings, then the trimmed second field against each model text. The status line is
 * built from whichever case was reached.
 */
#include "instrument/identification.h"

#include "text_ids.h"

#include <QStringList>

QString conTrimBlanks(const QString& text) {
    // Only spaces are dropped, so "  A1 " gives b = 2 and e = 4, hence "A1". An all-blank text
    // meets with b == e and gives an empty string.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    return text.mid(b, e - b);
}

namespace {

// At most four fields: the fourth keeps any further commas.
QStringList splitFields(const QString& answer) {
    QStringList fields;
    qsizetype start = 0;
    // Stopping at three split fields leaves the rest whole: "A,B,C,D,E" gives "A", "B", "C",
    // "D,E". An answer with no comma gives one field, the whole answer.
    while (fields.size() < 3) {
        const qsizetype comma = answer.indexOf(QLatin1Char(','), start);
        if (comma < 0) break;
        fields << answer.mid(start, comma - start);
        start = comma + 1;
    }
    fields << answer.mid(start);
    return fields;
}

}  // namespace

ConIdentification conIdentify(const QString& answer, const std::function<QString(int)>& text) {
    ConIdentification out;
    const QStringList fields = splitFields(answer);
    // Anything other than exactly four fields skips both checks and ends with the
    // unknown-instrument text.
    const bool fourFields = fields.size() == 4;
    // A maker match alone sets instrumentKnown to 0; only a matching model raises it to 1. The
    // maker is compared untrimmed, the model trimmed.
    if (fourFields && (fields[0] == text(txt::IdnMakerUpper) || fields[0] == text(txt::IdnMaker))) {
        out.setsInstrumentKnown = true;
        out.instrumentKnown = 0;
        const QString model = conTrimBlanks(fields[1]);
        for (int id = txt::IdnFirstModel; id <= int(txt::IdnLastModel); ++id) {
            if (model == text(id)) {
                out.known = true;
                out.instrumentKnown = 1;
                break;
            }
        }
    }
    if (out.known) {
        out.status = text(txt::ConnectingSucceeded);
    } else if (fourFields) {
        // The unsupported text appends the raw maker and model fields, blanks included.
        out.status = text(txt::ConnectingUnsupported) + fields[0] + QLatin1Char(' ') + fields[1];
    } else {
        out.status = text(txt::ConnectingUnknownInstrument);
    }
    return out;
}
