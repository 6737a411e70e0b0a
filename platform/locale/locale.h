#pragma once
// The user's regional and printer settings, answered as the program once read them from
// the [intl] and [windows] sections of the system settings: GetProfileString over the
// entries the program asks for, backed by QLocale and QPrinterInfo.
#include <QLocale>
#include <QString>

namespace plat_locale {

// Value of [intl] iDate ("0" month-day-year, "1" day-month-year, "2" year-month-day),
// [intl] sDecimal, [intl] sList or [windows] device ("printer,driver,port"); def for any
// other entry or when the system has no answer (no default printer).
QString getProfileString(const QString& section, const QString& key, const QString& def);

// Measurement system of the user locale is metric.
bool isMetric();

// Tests replace the user locale and the default printer; an empty name means "none".
void setLocaleForTest(const QLocale* locale);
void setDefaultPrinterForTest(const QString* printerName);

}  // namespace plat_locale
