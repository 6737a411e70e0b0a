#include "editors/number_fields.h"

#include "shell/message_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Regional settings whose minus sign is another character read "-" their own way.
bool negativeSignIsAscii() {
    thread_local QLocale locale;
    thread_local bool ascii = locale.negativeSign() == QLatin1String("-");
    const QLocale now;
    if (!(now == locale)) {
        locale = now;
        ascii = now.negativeSign() == QLatin1String("-");
    }
    return ascii;
}

// Refuses a text holding a character that no number can hold; what is left is judged when
// the field is left.
class NumberCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int& pos) const override {
        // A number copied from a spreadsheet cell or a line of text brings a tab or a line
        // break at its end: what blanks there are at the ends is dropped, as the check on
        // leaving drops them; a plain blank stays for that check.
        qsizetype begin = 0, end = text.size();
        while (begin < end && text[begin].isSpace()) ++begin;
        while (end > begin && text[end - 1].isSpace()) --end;
        for (qsizetype i = begin; i < end; ++i)
            if (!EdIsNumberCharacter(text[i])) return Invalid;
        if (begin == 0 && end == text.size()) return Acceptable;
        QString kept;
        kept.reserve(text.size());
        int at = pos;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if ((i >= begin && i < end) || text[i] == QLatin1Char(' ')) kept += text[i];
            else if (i < pos) --at;
        }
        text = kept;
        pos = at;
        return Acceptable;
    }
};

}  // namespace

bool EdIsNumberCharacter(QChar c) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u" +-.,eE").contains(c)) return true;
    const QLocale locale;
    return QStringView(locale.decimalPoint()).contains(c) || QStringView(locale.groupSeparator()).contains(c) ||
           QStringView(locale.negativeSign()).contains(c) || QStringView(locale.positiveSign()).contains(c) ||
           QStringView(locale.exponential()).contains(c, Qt::CaseInsensitive);
}

void EdAcceptNumbersOnly(QLineEdit* box) {
    if (dynamic_cast<const NumberCharacters*>(box->validator())) return;
    box->setValidator(new NumberCharacters(box));
    QObject::connect(box, &QLineEdit::inputRejected, box, [] { QApplication::beep(); });
}

QString EdRegionalText(double v) {
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'g', 15);
}

QString EdFormatScaled(double v, double scale, const QString& pattern) {
    const double x = v / scale;
    // 17 digits read back give the very value: a finite one skips the costly reading.
    if (std::isfinite(x)) return StrFormatValue(x, pattern);
    return StrFormatNumber(QString::number(x, 'g', 17), pattern);
}

QString EdFormatMHz(double hz) { return EdFormatScaled(hz, kMHz, kMHzPattern); }

QChar EdDecimalSeparator() {
    const QString half = QLocale().toString(0.5);
    return half.size() > 1 ? half[1] : QLatin1Char('.');
}

double EdParseNumber(const QString& text, bool* ok) {
    QString t = text;
    const QChar point = EdDecimalSeparator();
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), point);
    } else if (t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char('.'), point);
    }
    bool good = false;
    const double v = QLocale().toDouble(t.trimmed(), &good);
    // An overflow to infinity is no number the fields could hold.
    if (good && !std::isfinite(v)) good = false;
    if (ok) *ok = good;
    return good ? v : 0.0;
}

namespace {

// The value of plain decimal digits with at most one "." (and a leading "-") when at most 15
// digits hold it: the digits as a whole number and the power of ten it is divided by are
// then both exact doubles, so the one division rounds as the full conversion does.
bool exactQuotient(const char* buf, size_t len, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
                                         1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = buf[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    uint64_t digits = 0;
    int count = 0, decimals = -1;
    for (; i < len; ++i) {
        if (buf[i] == '.') {
            decimals = 0;
            continue;
        }
        if (++count > 15) return false;
        digits = digits * 10 + uint64_t(buf[i] - '0');
        if (decimals >= 0) ++decimals;
    }
    const double v = double(digits) / kPowers[std::max(decimals, 0)];
    value = negative ? -v : v;
    return true;
}

// A plain decimal number: blanks, an optional "-", digits, and at most one "." or "," with
// digits after it (no digits before it: ".5"). The regional conversion reads the same value from it as this does, so
// the many cells of a table skip that conversion.
bool readPlainNumber(QStringView text, double& value) {
    const qsizetype n = text.size();
    if (n == 0 || n > 64) return false;
    char buf[72];
    size_t len = 0;
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    // Only a minus sign depends on the regional settings, and asking them costs a lock.
    if (i < n && text[i] == QLatin1Char('-')) {
        if (!negativeSignIsAscii()) return false;
        buf[len++] = text[i++].toLatin1();
    }
    auto digits = [&] {
        const size_t before = len;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) buf[len++] = text[i++].toLatin1();
        return len > before;
    };
    // The files write magnitudes below 1 without the "0" before the point.
    const bool whole = digits();
    if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        if (!whole) buf[len++] = '0';
        buf[len++] = '.';
        ++i;
        if (!digits()) return false;
    } else if (!whole) {
        return false;
    }
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    if (i != n) return false;
    if (exactQuotient(buf, len, value)) return true;
    const auto r = std::from_chars(buf, buf + len, value);
    return r.ec == std::errc() && r.ptr == buf + len && std::isfinite(value);
}

}  // namespace

bool EdTryParseNumber(QStringView text, double& value) {
    if (readPlainNumber(text, value)) return true;
    const QString whole = text.toString();
    if (!GnlIsNumericText(whole)) return false;
    bool ok = false;
    const double v = EdParseNumber(whole, &ok);
    if (!ok) return false;
    value = v;
    return true;
}

int16_t EdRoundInteger(double v) {
    // Callers clamp into 16-bit limits first; nearbyint rounds halves to even.
    return static_cast<int16_t>(std::nearbyint(GnlClampDouble(v, -32768.0, 32767.0)));
}

bool EdParseClampedText(QStringView text, double& value, double min, double max) {
    double v = 0;
    if (!EdTryParseNumber(text, v)) return false;
    value = GnlClampDouble(v, min, max);
    return true;
}

bool EdParseScaledText(QStringView text, double& value, double min, double max, double scale) {
    double v = 0;
    if (!EdTryParseNumber(text, v)) return false;
    value = GnlClampDouble(v * scale, min, max);
    return true;
}

bool EdCsvReadDouble(const QString& text, double& value, double min, double max, int16_t messageId, int16_t line) {
    if (EdParseClampedText(text, value, min, max)) return true;
    MsgShowNum(messageId, line);
    return false;
}

bool EdCsvReadInteger(const QString& text, int16_t& value, int16_t min, int16_t max, int16_t messageId, int16_t line) {
    double v = 0;
    if (!EdParseClampedText(text, v, min, max)) {
        MsgShowNum(messageId, line);
        return false;
    }
    value = EdRoundInteger(v);
    return true;
}

bool EdCheckNumberText(const QString& text, double& value, double min, double max, double scale,
                       NumberShow show, const QString& pattern, bool reportEmpty, bool reportInvalid,
                       QString& shown) {
    if (text.isEmpty()) {
        if (reportEmpty) MsgShow(txt::MsgFieldEmpty);
        return false;
    }
    double v = 0;
    if (!EdTryParseNumber(text, v)) {
        if (reportInvalid) MsgShow(txt::MsgNotNumeric);
        return false;
    }
    v = GnlClampDouble(v * scale, min, max);
    switch (show) {
    case NumberShow::Pattern:
        value = v;
        shown = EdFormatScaled(v, scale, pattern);
        break;
    case NumberShow::Unrounded:
        value = EdRoundInteger(v);
        shown = EdRegionalText(v);
        break;
    case NumberShow::Rounded:
        value = EdRoundInteger(v);
        shown = EdRegionalText(value);
        break;
    }
    return true;
}

namespace {

bool checkBox(QLineEdit* box, double& value, double min, double max, double scale, NumberShow show,
              const QString& pattern, bool reportEmpty, bool reportInvalid) {
    QString shown;
    if (!EdCheckNumberText(box->text(), value, min, max, scale, show, pattern, reportEmpty, reportInvalid, shown))
        return false;
    box->setText(shown);
    return true;
}

bool checkIntegerBox(QLineEdit* box, int16_t& value, int16_t min, int16_t max, NumberShow show, bool reportEmpty,
                     bool reportInvalid) {
    double v = 0;
    if (!checkBox(box, v, min, max, 1.0, show, QString(), reportEmpty, reportInvalid)) return false;
    value = static_cast<int16_t>(v);
    return true;
}

}  // namespace

bool EdCheckDoubleField(QLineEdit* box, double& value, double min, double max, const QString& pattern,
                        bool reportEmpty, bool reportInvalid) {
    return checkBox(box, value, min, max, 1.0, NumberShow::Pattern, pattern, reportEmpty, reportInvalid);
}

bool EdCheckScaledField(QLineEdit* box, double& value, double min, double max, double scale,
                        const QString& pattern, bool reportEmpty, bool reportInvalid) {
    return checkBox(box, value, min, max, scale, NumberShow::Pattern, pattern, reportEmpty, reportInvalid);
}

bool EdCheckIntegerField(QLineEdit* box, int16_t& value, int16_t min, int16_t max, bool reportEmpty,
                         bool reportInvalid) {
    return checkIntegerBox(box, value, min, max, NumberShow::Unrounded, reportEmpty, reportInvalid);
}

bool EdCheckIntegerFieldRounded(QLineEdit* box, int16_t& value, int16_t min, int16_t max, bool reportEmpty,
                                bool reportInvalid) {
    return checkIntegerBox(box, value, min, max, NumberShow::Rounded, reportEmpty, reportInvalid);
}
