/*
 * Writes measured values as a number text plus an SI-prefixed unit, and formats numbers by simple
 * "0"/"#"/"."/"," patterns; it also holds small path and compare helpers. StrValueFormat picks, by
 * unit, one of StrValueScaled, StrValueTrimmed or StrValueSignificant; each turns an exponent into
 * a prefix and a pattern and writes through NumberPattern. NumberPattern::append rounds on a
 * 15-digit decimal form, from quickSignificand when it can decide, else through fixedDigits, which
 * tries quickDigits, then significantDigits, then the platform formatter. The only shared state is
 * the per-thread decimal point that decimalPoint caches.
 */
#include "shell/value_format.h"

#include "shell/settings_file.h"
#include "shell/text_service.h"
#include "shell/utilities.h"

#include "text_ids.h"

#include <QFontMetrics>
#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Units never scaled by a prefix; the significant-digit formatter and the scaled one also
// count the last three.
constexpr uint32_t kFixedUnits[] = {
    txt::SymbolDbm,      txt::SymbolDbv,      txt::SymbolDbw,        txt::SymbolDeltaPlus, txt::SymbolDeltaMinus,
    txt::SymbolRpm,      txt::SymbolDegree,   txt::SymbolDegreeC,    txt::SymbolDegreeF,   txt::SymbolPercent,
    txt::SymbolDb,       txt::SymbolDegreeK,  txt::SymbolPercentR,   txt::SymbolPercentF,  txt::SymbolDbmv,
    txt::SymbolDbuv,     txt::SymbolVswr};
constexpr uint32_t kFixedUnitsLong[] = {txt::SymbolDbuaPerM, txt::SymbolDbuvPerM, txt::SymbolIre};

QString tx(uint32_t id) { return LangGetString(id); }

// A blank or all-space unit counts as fixed, so it never gets a prefix; the unit is compared after
// trimming, against texts looked up on each call.
bool isFixedUnit(const QString& unit, bool longList) {
    const QString u = unit.trimmed();
    if (u.isEmpty()) return true;
    for (uint32_t id : kFixedUnits)
        if (u == tx(id)) return true;
    if (longList)
        for (uint32_t id : kFixedUnitsLong)
            if (u == tx(id)) return true;
    return false;
}

// The 15 significant digits of a finite a > 0 as the platform's number formatter rounds them
// ("%.14e", halves up), and the decimal exponent of the first. The formatter itself writes
// them, at some cost.
void formatterDigits(double a, char (&digits)[15], int& exponent) {
    // For 1234.5 the text is "1.23450000000000e+03": the first digit, the 14 after the point, and
    // "+03" read as 3.
    const QByteArray sci = QByteArray::number(a, 'e', 14);  // d.dddddddddddddde±x
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci.constData() + 2, 14);
    exponent = sci.mid(sci.indexOf('e') + 1).toInt();
}

// The same read from 17 correctly rounded digits, which decide the 15th in every case but a
// 16th and 17th digit of "50": that may be an exact half. Then false, with the first 15 digits
// as they stand.
bool significantDigits(double a, char (&digits)[15], int& exponent) {
    char buf[48];
    // Precision 16 gives 17 significant digits, "d.dddddddddddddddde±xx", so buf[16] and buf[17]
    // are the 16th and 17th digits; from_chars does not take a '+', hence the skip.
    const auto end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16).ptr;
    const char* x = std::find(buf, end, 'e') + 1;
    if (x < end && *x == '+') ++x;
    std::from_chars(x, end, exponent);
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    const char d16 = buf[16], d17 = buf[17];
    if (d16 == '5' && d17 == '0') return false;
    if (d16 < '5') return true;
    // Rounding up carries through trailing nines; fifteen nines become "100000000000000" (already
    // zeroed) one decade higher.
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits[0] = '1';
        ++exponent;
    }
    return true;
}

// The same as a 15-digit integer, for the magnitudes tables hold, from a times a power of ten
// held exactly as the sum of two doubles: that decides every case but one within 1e-3 of a half, where false
// leaves it to the route above.
bool quickSignificand(double a, uint64_t& significand, int& exponent) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Only a below 1e14 with a power of ten up to 1e22 is taken; every kPowers entry is exact in a
    // double, which the fma step needs to make hi + lo the exact product.
    if (!(a >= 1e-8 && a < 1e14)) return false;
    int binary = 0;
    std::frexp(a, &binary);
    // The decimal exponent from the binary one, within one; the loop settles it.
    int e = int(std::floor((binary - 1) * 0.30102999566398120));
    double hi = 0, lo = 0;
    // Each try rescales so hi lands in [1e14, 1e15), that is 15 integer digits; three tries cover
    // an estimate off by one in either direction.
    for (int tries = 0; tries < 3; ++tries) {
        const int shift = 14 - e;
        if (shift < 0 || shift >= int(std::size(kPowers))) return false;
        hi = a * kPowers[shift];
        lo = std::fma(a, kPowers[shift], -hi);  // the product is exactly hi + lo
        if (hi < 1e14) --e;
        else if (hi >= 1e15) ++e;
        else break;
    }
    if (hi < 1e14 || hi >= 1e15) return false;
    const double nearest = std::nearbyint(hi);
    const double rest = (hi - nearest) + lo;  // the product less nearest
    // An exact or near half cannot be told apart here, so the caller takes another route. For 2.5
    // the product is 2.5e14, rest is 0 and n is 250000000000000 with e 0.
    if (std::fabs(std::fabs(rest) - 0.5) < 1e-3) return false;
    auto n = static_cast<uint64_t>(nearest);
    // lo can push the true product past the half that nearbyint rounded at, so n is moved one more
    // step.
    if (rest > 0.5) ++n;
    else if (rest < -0.5) --n;
    // Rounding 999999999999999.5 up gives sixteen digits; it is renormalised to 15 digits in the
    // next decade.
    if (n == 1000000000000000ULL) {
        n = 100000000000000ULL;
        ++e;
    }
    significand = n;
    exponent = e;
    return true;
}

bool quickDigits(double a, char (&digits)[15], int& exponent) {
    uint64_t n = 0;
    if (!quickSignificand(a, n, exponent)) return false;
    // n always has exactly 15 digits here, written from the last one back.
    for (int i = 14; i >= 0; --i) {
        digits[i] = char('0' + n % 10);
        n /= 10;
    }
    return true;
}

// Whether rounding at digit keep comes out the same for the 15 digits and for them one unit
// of the 15th digit higher: it differs only where that unit carries into digit keep and
// makes a 4 a 5, or the digits are all shown, or all nines carry into a new digit.
bool roundingIgnoresLastUnit(const char (&digits)[15], int keep) {
    if (std::all_of(digits, digits + 15, [](char c) { return c == '9'; })) return false;
    // With keep below 0 no digit is kept, so the result is zero either way.
    if (keep < 0) return true;
    if (keep >= 15) return false;
    return digits[keep] != '4' || !std::all_of(digits + keep + 1, digits + 15, [](char c) { return c == '9'; });
}

// |v| with exactly frac decimals, rounded half away from zero on its 15-digit decimal form
// (as the platform's number formatter does), "." as point.
std::string fixedDigits(double a, int frac) {
    a = std::fabs(a);
    if (!std::isfinite(a)) return QByteArray::number(a).toStdString();
    if (a == 0) return frac > 0 ? "0." + std::string(size_t(frac), '0') : std::string("0");
    char digits[15];
    int exponent = 0;
    // The routes are tried in order and stop at the first that decides: quickDigits, then
    // significantDigits; only when both fail and the undecided last unit would change the result
    // does the formatter write the digits.
    if (!quickDigits(a, digits, exponent) && !significantDigits(a, digits, exponent) &&
        !roundingIgnoresLastUnit(digits, exponent + 1 + frac))
        formatterDigits(a, digits, exponent);
    // keep counts the digits left of the cut: exponent + 1 whole digits plus frac decimals. For
    // 12.345 with frac 2, keep is 4, n is "1234", digits[4] is '5', so n becomes "1235" and then
    // "12.35".
    const int keep = exponent + 1 + frac;
    std::string n;
    if (keep >= 15) {
        n.assign(digits, 15);
        n.append(size_t(keep - 15), '0');
    } else if (keep >= 0) {
        n.assign(digits, size_t(keep));
        if (digits[keep] >= '5') {
            int i = int(n.size()) - 1;
            while (i >= 0 && n[size_t(i)] == '9') n[size_t(i--)] = '0';
            if (i >= 0)
                ++n[size_t(i)];
            else
                n.insert(n.begin(), '1');
        }
    }
    // Pads with leading zeros so at least one whole digit stands before the point.
    if (int(n.size()) < frac + 1) n.insert(0, size_t(frac + 1) - n.size(), '0');
    if (frac > 0) n.insert(n.size() - size_t(frac), 1, '.');
    return n;
}

// The user's decimal separator, looked up again only when the regional settings changed.
const QString& decimalPoint() {
    // Both values are per thread and compared on each call with the current default locale; the
    // reference returned stays valid for the thread.
    thread_local QLocale locale;
    thread_local QString point = locale.decimalPoint();
    const QLocale now;
    if (!(now == locale)) {
        locale = now;
        point = now.decimalPoint();
    }
    return point;
}

// Reads the pattern anew on each call; NumberPattern itself serves many values.
QString formatPattern(double v, const QString& pattern) {
    QString out;
    NumberPattern(pattern).append(out, v);
    return out;
}

// Removes a point left with no decimals after it, as the '#' patterns leave it.
void dropTrailingNonDigit(QString& s) {
    if (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
}

}  // namespace

NumberPattern::NumberPattern(const QString& pattern) : point(decimalPoint()) {
    // Only the first '.' switches to the decimals; before it '0' counts minimum whole digits and
    // ',' turns on grouping, after it '0' counts required and '#' optional decimals; every other
    // sign is ignored. "#,##0.0#" gives one whole digit, grouping, one required and one optional
    // decimal.
    for (const QChar c : pattern) {
        if (!point_ && c == QLatin1Char('.')) point_ = true;
        else if (!point_ && c == QLatin1Char('0')) ++minInt_;
        else if (!point_ && c == QLatin1Char(',')) group_ = true;
        else if (point_ && c == QLatin1Char('0')) ++required_;
        else if (point_ && c == QLatin1Char('#')) ++optional_;
    }
}

void NumberPattern::append(QString& out, double v) const {
    static constexpr uint64_t kTen[] = {1ULL,
                                        10ULL,
                                        100ULL,
                                        1000ULL,
                                        10000ULL,
                                        100000ULL,
                                        1000000ULL,
                                        10000000ULL,
                                        100000000ULL,
                                        1000000000ULL,
                                        10000000000ULL,
                                        100000000000ULL,
                                        1000000000000ULL,
                                        10000000000000ULL,
                                        100000000000000ULL,
                                        1000000000000000ULL};
    const int frac = required_ + optional_;
    std::string digits;
    std::string_view ip, fp;
    char buf[48];
    uint64_t n = 0;
    int e = 0;
    const double a = std::fabs(v);
    // The fast route needs a 15-digit significand and a cut within those 15 digits.
    if (a > 0 && frac <= 15 && quickSignificand(a, n, e) && e + 1 + frac >= 0 && e + 1 + frac <= 15) {
        // The 15 digits rounded half up at the last decimal shown, as fixedDigits rounds them.
        const int drop = 15 - (e + 1 + frac);
        // drop is the count of the 15 digits cut off. For 12.345 with frac 2, n is
        // 123450000000000, e is 1, drop is 11, q is 1234 and the remainder 50000000000 rounds it
        // to 1235. With drop 0 nothing is cut and nothing rounded.
        uint64_t q = n / kTen[drop];
        if (drop > 0 && n % kTen[drop] >= 5 * kTen[drop - 1]) ++q;
        // Writing from the middle of buf leaves room for up to 16 leading zeros, enough for frac +
        // 1 digits.
        char* start = buf + 24;
        char* end = std::to_chars(start, buf + sizeof buf, q).ptr;
        while (end - start < frac + 1) *--start = '0';
        ip = std::string_view(start, size_t(end - start - frac));
        fp = std::string_view(end - frac, size_t(frac));
    } else {
        digits = fixedDigits(v, frac);
        const size_t dot = digits.find('.');
        ip = digits;
        if (dot != std::string::npos) {
            ip = std::string_view(digits).substr(0, dot);
            fp = std::string_view(digits).substr(dot + 1);
        }
    }
    while (int(fp.size()) > required_ && fp.back() == '0') fp.remove_suffix(1);
    // A pattern with no '0' before the point writes 0.5 as ".5".
    if (ip == "0" && minInt_ == 0) ip = {};
    auto nonZero = [](std::string_view d) { return d.find_first_of("123456789") != std::string_view::npos; };
    // A minus sign is written only when a nonzero digit is shown, so -0.001 by "0.00" is "0.00".
    if (v < 0 && (nonZero(ip) || nonZero(fp))) out += QLatin1Char('-');
    const int pad = minInt_ - int(ip.size());
    if (group_) {
        // Zero padding comes before grouping so the padded digits are grouped too: "1234567"
        // becomes "1,234,567" with the user's group separator.
        QString whole = QString(std::max(pad, 0), QLatin1Char('0')) + QLatin1String(ip.data(), qsizetype(ip.size()));
        const QString sep = QLocale().groupSeparator();
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, sep);
        out += whole;
    } else {
        if (pad > 0) out += QString(pad, QLatin1Char('0'));
        out += QLatin1String(ip.data(), qsizetype(ip.size()));
    }
    // The point is written whenever the pattern has one, even with no decimals left.
    if (point_) {
        out += point;
        out += QLatin1String(fp.data(), qsizetype(fp.size()));
    }
}

bool StrEqualNoCase(const QString& a, const QString& b) {
    return a.trimmed().toLower() == b.trimmed().toLower();
}

// Strips only one trailing separator of either kind.
QString StrStripBackslash(const QString& path) {
    return path.endsWith('\\') || path.endsWith('/') ? path.left(path.size() - 1) : path;
}

QString StrAddBackslash(const QString& path) {
    // "\" is added only to a path with a backslash and no slash; an empty path becomes the root
    // "/".
    if (path.isEmpty()) return "/";
    if (path.endsWith('\\') || path.endsWith('/')) return path;
    // PC paths use "/"; instrument paths keep "\".
    return path + (path.contains('\\') && !path.contains('/') ? '\\' : '/');
}

QString StrReplace(const QString& text, const QString& search, const QString& replacement) {
    // An empty search leaves the text as it is.
    if (text.isEmpty() || search.isEmpty()) return text;
    QString out = text;
    return out.replace(search, replacement, Qt::CaseSensitive);
}

int StrMaxTextWidth(const QFontMetrics& metrics, const QStringList& texts, int n) {
    int widest = 0;
    // Stops at the end of the list when n exceeds it.
    for (int i = 1; i <= n && i < texts.size(); ++i)
        if (!texts[i].isEmpty()) widest = std::max(widest, metrics.horizontalAdvance(texts[i]));
    return widest;
}

QString StrFormatNumber(const QString& valueText, const QString& pattern) {
    bool ok = false;
    // Tries the locale-independent form first and then the user's locale, so both "1.5" and "1,5"
    // there are read; text that neither reads comes back unchanged.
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

// The exponent is counted from the end of the digits, so a sign is skipped; with no digit 1-9 the
// exponent of the last digit comes back. "12.30" gives 1 in mode 0 and -1 in mode 2.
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
    // Exponent 3 gives (27 / 3) - 1 = 8, the ninth prefix "k"; -3 gives 7, "m"; 18 gives 13, "E".
    if (exponent == 0 || exponent % 3 != 0 || exponent < -24 || exponent > 18) return {};
    // The prefixes follow yocto in order, y z a f p n u m k M G T P E, with no entry for 10^0.
    return tx(txt::PrefixYocto + uint32_t((exponent + 24) / 3 - (exponent > 0 ? 1 : 0)));
}

// v is shown as v / 10^e with e - r fixed decimals (at most 32), trailing zeros kept; 1500 with r
// 0 and e 3 gives "1.500" and the unit prefixed by "k". Fixed units, seconds above 1 and feet
// below 1 are never scaled.
QString StrValueScaled(double v, int r, int e, const QString& unit, QString& prefixedUnit) {
    const QString u = unit.trimmed();
    if (isFixedUnit(unit, true)) e = 0;
    if (u == tx(txt::SymbolS) && v > 1) e = 0;
    if (u == tx(txt::SymbolFt) && v < 1) e = 0;
    const int d = e - r;
    v = u == tx(txt::SymbolB) ? v / std::pow(10.07936839916, e) : v / std::pow(10.0, e);
    const QString pattern = d > 0 ? "0." + QString(std::min(d, 32), '0') : QString("0");
    prefixedUnit = StrSiPrefix(e) + unit;
    return formatPattern(v, pattern);
}

// As StrValueScaled but the decimals are optional (at most 36), so trailing zeros and a bare point
// go; the short list of fixed units is used.
QString StrValueTrimmed(double v, int r, int e, const QString& unit, QString& prefixedUnit) {
    if (isFixedUnit(unit, false)) e = 0;
    if (unit.trimmed() == tx(txt::SymbolS) && v > 1) e = 0;
    const int d = e - r;
    v /= std::pow(10.0, e);
    const QString pattern = d > 0 ? "0." + QString(std::min(d, 36), '#') : QString("0");
    QString s = formatPattern(v, pattern);
    dropTrailingNonDigit(s);
    prefixedUnit = StrSiPrefix(e) + unit;
    return s;
}

// n is the count of significant digits: k is the exponent of the first digit plus one and last the
// exponent of the last nonzero digit of the 15-digit text. For 0.012345, n 4 and automatic false,
// k is -1, last is -6, five optional decimals are allowed and the text is "0.01235".
QString StrValueSignificant(double v, int n, const QString& unit, QString& prefixedUnit, bool automatic) {
    int e = automatic ? GnlEngExponent(v) : 0;
    if (isFixedUnit(unit, true)) e = 0;
    v /= std::pow(10.0, e);
    const QString t = QString::number(v, 'g', 15);
    const int k = StrDigitExponent(t, 0) + 1;
    const int last = StrDigitExponent(t, 2);
    const int d = n - k;
    QString pattern = QString(20, '#') + "0";
    // Decimals are allowed only when the value has a nonzero digit below 10^0; below 10^-27 just
    // one.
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
    // Units are compared here without trimming.
    auto is = [&](std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids)
            if (unit == tx(id)) return true;
        return false;
    };
    if (is({txt::SymbolDb, txt::SymbolDbm, txt::SymbolDbc, txt::SymbolDbuv, txt::SymbolDbmv, txt::SymbolDbuvPerM,
            txt::SymbolDbuaPerM})) {
        text = StrValueScaled(v, -1, 0, unit, out);
    } else if (is({txt::SymbolV, txt::SymbolW, txt::SymbolVPerM, txt::SymbolWPerM2})) {
        text = StrValueSignificant(v, 4, unit, out, automatic);
    } else if (is({txt::SymbolS})) {
        // Seconds of 1000 and more are written as whole numbers without a prefix.
        text = v < 1000 ? StrValueSignificant(v, 4, unit, out, automatic) : StrValueScaled(v, 0, 0, unit, out);
    } else if (is({txt::SymbolHz, txt::SymbolBitPerS})) {
        // Unscaled frequencies and bit rates keep up to three optional decimals; scaled ones keep
        // none.
        text = StrValueTrimmed(v, e == 0 ? 3 : 0, e, unit, out);
    } else if (is({txt::SymbolB})) {
        // For this unit both the number text and the unit come back empty.
        text.clear();
        out.clear();
    } else if (is({txt::SymbolDegree})) {
        text = StrValueScaled(v, -1, 0, unit, out);
    } else if (is({txt::SymbolVswr})) {
        text = StrValueScaled(v, -3, 0, unit, out);
    } else if (is({txt::SymbolFt})) {
        text = StrValueScaled(v, -4, 0, unit, out);
    } else {
        text = StrValueScaled(v, 0, 0, unit, out);
    }
    // The unit as given is replaced by the prefixed one, or by empty as above.
    unit = out;
    return text;
}
