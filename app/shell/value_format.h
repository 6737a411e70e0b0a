#pragma once
// Small text services shared by many modules: comparisons and path ends, the instrument's
// date texts as date values, and measured values written as a number and an SI-prefixed unit.
// Prefix letters and unit names come from the string table.
#include "shell/date_text.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QFontMetrics;

bool StrEqualNoCase(const QString& a, const QString& b);
QString StrStripBackslash(const QString& path);
QString StrAddBackslash(const QString& path);
QString StrReplace(const QString& text, const QString& search, const QString& replacement);
// Largest width of the non-empty texts 1..n (element 0 is not looked at).
int StrMaxTextWidth(const QFontMetrics& metrics, const QStringList& texts, int n);

// Formats a number text with a pattern of "0", "#", "." and "," and drops a trailing ".".
QString StrFormatNumber(const QString& valueText, const QString& pattern);
// The same for a value in hand, without a trip through its text.
QString StrFormatValue(double v, const QString& pattern);

// A number pattern read once, for writing many values by it as StrFormatValue writes each
// (without dropping a trailing ".").
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern);
    void append(QString& out, double v) const;

private:
    QString point;  // the user's decimal separator when the pattern was read
    int minInt_ = 0, required_ = 0, optional_ = 0;
    bool group_ = false, point_ = false;
};

// The instrument's date text as a date value, in the date order of the user's settings
// (date_text.h has the rule).
double StrToDateValue(QString& dateText, const QString& timeText);

// Exponent of a significant digit of a locale-independent number text:
// mode 0 the first, mode 1 the last one not below 10^0, any other mode the last.
int StrDigitExponent(const QString& numberText, int mode);
QString StrSiPrefix(int exponent);

QString StrValueScaled(double v, int r, int e, const QString& unit, QString& prefixedUnit);
QString StrValueTrimmed(double v, int r, int e, const QString& unit, QString& prefixedUnit);
QString StrValueSignificant(double v, int n, const QString& unit, QString& prefixedUnit, bool automatic);
// The number text of v; unit is replaced by the unit with its prefix.
QString StrValueFormat(double v, QString& unit, bool automatic);
