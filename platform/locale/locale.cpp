/*
 * Answers old profile-string lookups from the current locale and the default printer. Section and
 * key match case-insensitively, and any entry not handled returns the caller's default. The test
 * setters fill two file-level optionals; while set, they replace the system locale and printer for
 * every later call.
 */
#include "locale/locale.h"

#include <QLocale>
#include <QPrinterInfo>

#include <optional>

namespace plat_locale {
namespace {

std::optional<QLocale> gLocale;
std::optional<QString> gPrinter;

QLocale userLocale() { return gLocale ? *gLocale : QLocale(); }

// Order of day, month and year in the locale's short date pattern.
QString dateOrder(const QLocale& loc) {
    const QString f = loc.dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    // Year first wins; otherwise day before month decides. "yyyy-MM-dd" gives 2, "dd.MM.yyyy" (d
    // at 0, M at 3) gives 1, and "M/d/yy" gives 0, as does any pattern lacking d or M.
    if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d)) return QStringLiteral("2");
    if (d >= 0 && m >= 0 && d < m) return QStringLiteral("1");
    return QStringLiteral("0");
}

}  // namespace

QString getProfileString(const QString& section, const QString& key, const QString& def) {
    const QLocale loc = userLocale();
    if (section.compare(QLatin1String("intl"), Qt::CaseInsensitive) == 0) {
        if (key.compare(QLatin1String("iDate"), Qt::CaseInsensitive) == 0) return dateOrder(loc);
        if (key.compare(QLatin1String("sDecimal"), Qt::CaseInsensitive) == 0) return loc.decimalPoint();
        if (key.compare(QLatin1String("sList"), Qt::CaseInsensitive) == 0)
            // Locales that write a decimal comma separate lists with a semicolon.
            return loc.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
        return def;
    }
    if (section.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0 &&
        key.compare(QLatin1String("device"), Qt::CaseInsensitive) == 0) {
        // A test printer wins even when its name is empty, and the next line then returns def.
        QString name = gPrinter ? *gPrinter : QPrinterInfo::defaultPrinterName();
        if (name.isEmpty()) return def;
        QString driver = gPrinter ? QString() : QPrinterInfo::defaultPrinter().makeAndModel();
        // The answer is split on commas, so they are removed from the driver. Printer "Lab" with
        // driver "Make, Model" gives "Lab,Make Model,Lab"; a test printer has no driver and gives
        // "Lab,,Lab".
        driver.remove(QLatin1Char(','));
        return name + QLatin1Char(',') + driver + QLatin1Char(',') + name;
    }
    return def;
}

bool isMetric() { return userLocale().measurementSystem() == QLocale::MetricSystem; }

void setLocaleForTest(const QLocale* locale) {
    if (locale) gLocale = *locale;
    else gLocale.reset();
}

void setDefaultPrinterForTest(const QString* printerName) {
    if (printerName) gPrinter = *printerName;
    else gPrinter.reset();
}

}  // namespace plat_locale
