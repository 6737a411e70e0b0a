#pragma once
// Instrument date texts as date values: free of the string table and the settings, so
// the parser of outside text stands alone (and is fuzzed alone).
#include <QString>

// An instrument date text ("2017.03.15") and time text ("16:40:39") as an OLE date value;
// 0 when the date text cannot be cut into three parts. The date text is rewritten as year,
// separator, month, separator, day. dateOrder is the short-date order of the settings
// (0 month-day-year, 1 day-month-year, 2 year-month-day).
double StrToDateValue(QString& dateText, const QString& timeText, int dateOrder);

// Days since 30 December 1899 plus the time of day as a fraction (valid from 1600 on).
double OleDateFromParts(int day, int month, int year, int hour, int minute, int second);

// The wall clock's date and time of now, to the second, as such a value.
double OleDateNow();

// The leading number of a text as the platform's decimal value reader takes it, as a
// 16-bit integer; ok is false when it does not fit.
int StrLeadingInt(const QString& text, bool& ok);
