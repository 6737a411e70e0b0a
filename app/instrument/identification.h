#pragma once
// Decides from the "*IDN?" answer whether the connected instrument is one this program
// supports, and what the connecting dialog tells the user.
#include <QString>

#include <cstdint>
#include <functional>

struct ConIdentification {
    bool known = false;              // keep the connection
    bool setsInstrumentKnown = false; // the maker was recognised: InstrumentKnown changes
    int16_t instrumentKnown = 0;     // its new value when setsInstrumentKnown
    QString status;                  // text for the status line
};

// The text without blanks at either end (other white space stays).
QString conTrimBlanks(const QString& text);

// text(id) yields the string table's text; comparisons are exact, as the table holds them.
// The answer's maker is compared with both spellings of the maker, its model with every
// text from the first model to the last.
ConIdentification conIdentify(const QString& answer, const std::function<QString(int)>& text);
