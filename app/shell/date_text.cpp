#include "shell/date_text.h"

#include <QDateTime>

#include <utility>

namespace {

int leadingIntImpl(const QString& s, bool& ok) {
    int i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        v = v * 10 + (s[i++].unicode() - '0');
        if (v > 32768) {
            ok = false;
            return 0;
        }
    }
    v = neg ? -v : v;
    ok = v >= -32768 && v <= 32767;
    return static_cast<int>(v);
}

// Hour, minute and second of a time text: runs of digits each ended by one separator.
void timeParts(const QString& t, int& h, int& m, int& s) {
    int parts[3] = {0, 0, 0};
    int k = 0, i = 0;
    while (k < 3 && i < t.size()) {
        int v = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            // A run too long for a time field stops growing instead of overflowing.
            if (v < 100000) v = v * 10 + (t[i].unicode() - '0');
            ++i;
        }
        parts[k++] = v;
        ++i;  // the separator
    }
    h = parts[0];
    m = parts[1];
    s = parts[2];
}

}  // namespace

int StrLeadingInt(const QString& text, bool& ok) { return leadingIntImpl(text, ok); }

double OleDateFromParts(int day, int month, int year, int hour, int minute, int second) {
    auto floorDiv = [](long long a, long long b) { return (a >= 0 ? a : a - b + 1) / b; };
    long long y = year - 1600 - (month < 3 ? 1 : 0);
    long long days = floorDiv(y * 1461, 4) + day + floorDiv((month < 3 ? 3672 : 0) + month * 306 - 913, 10) +
                     floorDiv(y, 400) - floorDiv(y, 100) - 109512;
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double OleDateNow() {
    // Calendar arithmetic on the local date and time: a span from 1899 in local time would
    // count the hour a summer clock is ahead, and look the zone up twice more.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return OleDateFromParts(d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second());
}

double StrToDateValue(QString& dateText, const QString& timeText, int dateOrder) {
    if (dateText.isEmpty()) return 0;
    int sepAt = 0;
    while (sepAt < dateText.size() && dateText[sepAt].isDigit() && dateText[sepAt].unicode() < 128) ++sepAt;
    const QChar sep = sepAt < dateText.size() ? dateText[sepAt] : dateText.back();
    const qsizetype p1 = dateText.indexOf(sep);
    const qsizetype p2 = p1 < 0 ? -1 : dateText.indexOf(sep, p1 + 1);
    if (p1 < 0 || p2 < 0) return 0;
    bool ok1 = true, ok2 = true, ok3 = true;
    int a = StrLeadingInt(dateText.left(p1), ok1);
    int b = StrLeadingInt(dateText.mid(p1 + 1, p2 - p1 - 1), ok2);
    int c = StrLeadingInt(dateText.mid(p2 + 1), ok3);
    if (!ok1 || !ok2 || !ok3) return 0;
    if (dateOrder == 1) {
        std::swap(a, b);
    } else if (dateOrder == 2) {
        std::swap(a, c);
        std::swap(a, b);
    }
    // a month, b day, c year; mend what cannot be a month or a day.
    if (a > 12) std::swap(a, c);
    if (a > 12) std::swap(a, b);
    if (b > 31) std::swap(b, c);
    dateText = QString::number(c) + sep + QString::number(a) + sep + QString::number(b);

    int year = c;
    if (year < 100) year += year < 80 ? 2000 : 1900;
    int h = 0, m = 0, s = 0;
    timeParts(timeText, h, m, s);
    return OleDateFromParts(b, a, year, h, m, s);
}

