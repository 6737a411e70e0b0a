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

// String ids of the maker and model texts the answer is compared with.
inline constexpr int ConIdMaker = 10425;
inline constexpr int ConIdMakerUpper = 10426;
inline constexpr int ConIdFirstModel = 10427;
inline constexpr int ConIdLastModel = 10432;

// The text without blanks at either end (other white space stays).
QString conTrimBlanks(const QString& text);

// text(id) yields the string table's text; comparisons are exact, as the table holds them.
ConIdentification conIdentify(const QString& answer, const std::function<QString(int)>& text);
