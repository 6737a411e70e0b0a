#include "shell/value_format.h"

#include "shell/settings_file.h"
#include "shell/text_service.h"
#include "shell/utilities.h"

#include <QFontMetrics>
#include <QLocale>

#include <cmath>
#include <utility>

namespace {

// Unit and prefix texts of the string table.
enum : int {
    kPrefixYocto = 14100,  // 14100..14113: y z a f p n u m k M G T P E
    kUnitHz = 14116, kUnitV = 14117, kUnitW = 14129, kUnitDbc = 14157, kUnitBitPerS = 14154,
    kUnitVPerM = 14153, kUnitWPerM2 = 14160, kUnitS = 14148, kUnitFt = 14152, kUnitB = 14162,
    kUnitDbm = 14118, kUnitDb = 14131, kUnitDbuv = 14146, kUnitDbmv = 14145, kUnitDbuvPerM = 14151,
    kUnitDbuaPerM = 14150, kUnitDegree = 14125, kUnitVswr = 14147,
};

// Units never scaled by a prefix; the significant-digit formatter and the scaled one also
// count the last three.
constexpr int kFixedUnits[] = {14118, 14119, 14120, 14121, 14122, 14123, 14125, 14126, 14127,
                               14130, 14131, 14132, 14137, 14138, 14145, 14146, 14147};
constexpr int kFixedUnitsLong[] = {14150, 14151, 14156};

QString tx(int id) { return LangGetString(id); }

bool isFixedUnit(const QString& unit, bool longList) {
    const QString u = unit.trimmed();
    if (u.isEmpty()) return true;
    for (int id : kFixedUnits)
        if (u == tx(id)) return true;
    if (longList)
        for (int id : kFixedUnitsLong)
            if (u == tx(id)) return true;
    return false;
}

// |v| with exactly frac decimals, rounded half away from zero on its 15-digit decimal form
// (as the platform's number formatter does), "." as point.
QString fixedDigits(double a, int frac) {
    a = std::fabs(a);
    if (!std::isfinite(a)) return QString::number(a);
    if (a == 0) return frac > 0 ? "0." + QString(frac, '0') : QString("0");
    const QString sci = QString::number(a, 'e', 14);  // d.dddddddddddddde±x
    const qsizetype ePos = sci.indexOf('e');
    QString digits = sci.left(ePos);
    digits.remove('.');
    const int intDigits = sci.mid(ePos + 1).toInt() + 1;
    const int keep = intDigits + frac;
    QString n;
    if (keep >= digits.size()) {
        n = digits + QString(keep - digits.size(), '0');
    } else if (keep >= 0) {
        n = digits.left(keep);
        if (digits[keep] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            while (i >= 0 && n[i] == '9') n[i--] = '0';
            if (i >= 0)
                n[i] = QChar(n[i].unicode() + 1);
            else
                n.prepend('1');
        }
    }
    while (n.size() < frac + 1) n.prepend('0');
    return frac > 0 ? n.left(n.size() - frac) + "." + n.right(frac) : n;
}

// Writes v by a number pattern: digits before the point ("0" required, "#" optional, ","
// groups thousands), after it "0" required and "#" optional decimals; the decimal
// separator is the user's.
QString formatPattern(double v, const QString& pattern) {
    const qsizetype point = pattern.indexOf('.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int minInt = static_cast<int>(intPart.count('0'));
    const bool group = intPart.contains(',');
    const int required = static_cast<int>(fracPart.count('0'));
    const int maxFrac = required + static_cast<int>(fracPart.count('#'));

    const QString digits = fixedDigits(v, maxFrac);
    QString ip = digits, fp;
    const qsizetype dot = digits.indexOf('.');
    if (dot >= 0) {
        ip = digits.left(dot);
        fp = digits.mid(dot + 1);
    }
    while (fp.size() > required && fp.endsWith('0')) fp.chop(1);
    if (ip == "0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend('0');
    if (group) {
        const QString sep = QLocale().groupSeparator();
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, sep);
    }
    QString out = ip;
    if (point >= 0) out += QLocale().decimalPoint() + fp;
    bool allZero = true;
    for (QChar ch : out)
        if (ch >= '1' && ch <= '9') allZero = false;
    if (v < 0 && !allZero) out.prepend('-');
    return out;
}

void dropTrailingNonDigit(QString& s) {
    if (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
}

}  // namespace

bool StrEqualNoCase(const QString& a, const QString& b) {
    return a.trimmed().toLower() == b.trimmed().toLower();
}

QString StrStripBackslash(const QString& path) {
    return path.endsWith('\\') || path.endsWith('/') ? path.left(path.size() - 1) : path;
}

QString StrAddBackslash(const QString& path) {
    if (path.isEmpty()) return "/";
    if (path.endsWith('\\') || path.endsWith('/')) return path;
    // PC paths use "/"; instrument paths keep "\".
    return path + (path.contains('\\') && !path.contains('/') ? '\\' : '/');
}

QString StrReplace(const QString& text, const QString& search, const QString& replacement) {
    if (text.isEmpty() || search.isEmpty()) return text;
    QString out = text;
    return out.replace(search, replacement, Qt::CaseSensitive);
}

int StrMaxTextWidth(const QFontMetrics& metrics, const QStringList& texts, int n) {
    int widest = 0;
    for (int i = 1; i <= n && i < texts.size(); ++i)
        if (!texts[i].isEmpty()) widest = std::max(widest, metrics.horizontalAdvance(texts[i]));
    return widest;
}

QString StrFormatNumber(const QString& valueText, const QString& pattern) {
    bool ok = false;
    double v = valueText.trimmed().toDouble(&ok);
    if (!ok) v = QLocale().toDouble(valueText.trimmed(), &ok);
    if (!ok) return valueText;
    return StrFormatValue(v, pattern);
}

QString StrFormatValue(double v, const QString& pattern) {
    QString s = formatPattern(v, pattern);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

double StrToDateValue(QString& dateText, const QString& timeText) {
    return StrToDateValue(dateText, timeText, IniGetDateOrder());
}

int StrDigitExponent(const QString& numberText, int mode) {
    QString s = numberText;
    int e = 0;
    const qsizetype ePos = s.indexOf('e', 0, Qt::CaseInsensitive);
    if (ePos >= 0) {
        bool ok = true;
        e = StrLeadingInt(s.mid(ePos + 1), ok);
        s = s.left(ePos);
    }
    const qsizetype dot = s.indexOf('.');
    if (dot >= 0) {
        e -= static_cast<int>(s.size() - dot - 1);
        s.remove(dot, 1);
    }
    const int n = static_cast<int>(s.size());
    int x = e;
    for (int i = 1; i <= n; ++i) {
        const QChar ch = s[i - 1];
        if (ch < '1' || ch > '9') continue;
        x = e + n - i;
        if (mode == 0) break;
        if (mode == 1 && x < 0) break;
    }
    return x;
}

QString StrSiPrefix(int exponent) {
    if (exponent == 0 || exponent % 3 != 0 || exponent < -24 || exponent > 18) return {};
    return tx(kPrefixYocto + (exponent + 24) / 3 - (exponent > 0 ? 1 : 0));
}

QString StrValueScaled(double v, int r, int e, const QString& unit, QString& prefixedUnit) {
    const QString u = unit.trimmed();
    if (isFixedUnit(unit, true)) e = 0;
    if (u == tx(kUnitS) && v > 1) e = 0;
    if (u == tx(kUnitFt) && v < 1) e = 0;
    const int d = e - r;
    v = u == tx(kUnitB) ? v / std::pow(10.07936839916, e) : v / std::pow(10.0, e);
    const QString pattern = d > 0 ? "0." + QString(std::min(d, 32), '0') : QString("0");
    prefixedUnit = StrSiPrefix(e) + unit;
    return formatPattern(v, pattern);
}

QString StrValueTrimmed(double v, int r, int e, const QString& unit, QString& prefixedUnit) {
    if (isFixedUnit(unit, false)) e = 0;
    if (unit.trimmed() == tx(kUnitS) && v > 1) e = 0;
    const int d = e - r;
    v /= std::pow(10.0, e);
    const QString pattern = d > 0 ? "0." + QString(std::min(d, 36), '#') : QString("0");
    QString s = formatPattern(v, pattern);
    dropTrailingNonDigit(s);
    prefixedUnit = StrSiPrefix(e) + unit;
    return s;
}

QString StrValueSignificant(double v, int n, const QString& unit, QString& prefixedUnit, bool automatic) {
    int e = automatic ? GnlEngExponent(v) : 0;
    if (isFixedUnit(unit, true)) e = 0;
    v /= std::pow(10.0, e);
    const QString t = QString::number(v, 'g', 15);
    const int k = StrDigitExponent(t, 0) + 1;
    const int last = StrDigitExponent(t, 2);
    const int d = n - k;
    QString pattern = QString(20, '#') + "0";
    if (d > 0 && last < 0) pattern += last < -27 ? QString(".#") : "." + QString(std::min(d, 36), '#');
    QString s = formatPattern(v, pattern);
    dropTrailingNonDigit(s);
    prefixedUnit = StrSiPrefix(e) + unit;
    return s;
}

QString StrValueFormat(double v, QString& unit, bool automatic) {
    const int e = automatic ? GnlEngExponent(v) : 0;
    QString out;
    QString text;
    auto is = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            if (unit == tx(id)) return true;
        return false;
    };
    if (is({kUnitDb, kUnitDbm, kUnitDbc, kUnitDbuv, kUnitDbmv, kUnitDbuvPerM, kUnitDbuaPerM})) {
        text = StrValueScaled(v, -1, 0, unit, out);
    } else if (is({kUnitV, kUnitW, kUnitVPerM, kUnitWPerM2})) {
        text = StrValueSignificant(v, 4, unit, out, automatic);
    } else if (is({kUnitS})) {
        text = v < 1000 ? StrValueSignificant(v, 4, unit, out, automatic) : StrValueScaled(v, 0, 0, unit, out);
    } else if (is({kUnitHz, kUnitBitPerS})) {
        text = StrValueTrimmed(v, e == 0 ? 3 : 0, e, unit, out);
    } else if (is({kUnitB})) {
        text.clear();
        out.clear();
    } else if (is({kUnitDegree})) {
        text = StrValueScaled(v, -1, 0, unit, out);
    } else if (is({kUnitVswr})) {
        text = StrValueScaled(v, -3, 0, unit, out);
    } else if (is({kUnitFt})) {
        text = StrValueScaled(v, -4, 0, unit, out);
    } else {
        text = StrValueScaled(v, 0, 0, unit, out);
    }
    unit = out;
    return text;
}
